/*
 * Turns the header into bytes and back; no length is passed, so callers must supply 40 bytes.
 */
#include "format/BitmapInfoHeader.h"

namespace quorvane {

void BitmapInfoHeader::Encode(uint8_t* out) const { EncodeFields(Fields, *this, out); }

BitmapInfoHeader BitmapInfoHeader::Decode(const uint8_t* in) {
  BitmapInfoHeader h;
  DecodeFields(Fields, in, h);
  return h;
}

}  // namespace quorvane
