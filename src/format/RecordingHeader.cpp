/*
 * Moves the fields to and from 37 caller-supplied bytes; RecordingReader::ReadHeaders checks their
 * values.
 */
#include "format/RecordingHeader.h"

namespace quorvane {

void RecordingHeader::Encode(uint8_t* out) const { EncodeFields(Fields, *this, out); }

RecordingHeader RecordingHeader::Decode(const uint8_t* in) {
  RecordingHeader h;
  DecodeFields(Fields, in, h);
  return h;
}

}  // namespace quorvane
