/*
 * Converts a RegionBlock to and from its 16 head bytes through one shared table.
 */
#include "format/RegionBlock.h"

namespace quorvane {

void RegionBlock::Encode(uint8_t* out) const { EncodeFields(Fields, *this, out); }

RegionBlock RegionBlock::Decode(const uint8_t* in) {
  RegionBlock b;
  DecodeFields(Fields, in, b);
  return b;
}

}  // namespace quorvane
