/*
 * Carries the head's five fields to and from 15 caller-supplied bytes, without checking values.
 */
#include "format/FrameRecord.h"

namespace quorvane {

void FrameRecord::Encode(uint8_t* out) const { EncodeFields(Fields, *this, out); }

FrameRecord FrameRecord::Decode(const uint8_t* in) {
  FrameRecord r;
  DecodeFields(Fields, in, r);
  return r;
}

}  // namespace quorvane
