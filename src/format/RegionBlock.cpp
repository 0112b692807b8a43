#include "format/RegionBlock.h"

#include "util/ByteOrder.h"

namespace quorvane {

void RegionBlock::Encode(uint8_t* out) const {
  le::PutI32(out + 0, Left);
  le::PutI32(out + 4, Top);
  le::PutI32(out + 8, Right);
  le::PutI32(out + 12, Bottom);
}

RegionBlock RegionBlock::Decode(const uint8_t* in) {
  RegionBlock b;
  b.Left = le::GetI32(in + 0);
  b.Top = le::GetI32(in + 4);
  b.Right = le::GetI32(in + 8);
  b.Bottom = le::GetI32(in + 12);
  return b;
}

}  // namespace quorvane
