#include "format/FrameRecord.h"

#include "util/ByteOrder.h"

namespace quorvane {

void FrameRecord::Encode(uint8_t* out) const {
  le::PutI32(out + 0, PacketSize);
  le::PutI32(out + 4, CursorX);
  le::PutI32(out + 8, CursorY);
  le::PutU8(out + 12, ClickCode);
  le::PutU16(out + 13, AudioSize);
}

FrameRecord FrameRecord::Decode(const uint8_t* in) {
  FrameRecord r;
  r.PacketSize = le::GetI32(in + 0);
  r.CursorX = le::GetI32(in + 4);
  r.CursorY = le::GetI32(in + 8);
  r.ClickCode = le::GetU8(in + 12);
  r.AudioSize = le::GetU16(in + 13);
  return r;
}

}  // namespace quorvane
