#include "format/RecordingHeader.h"

#include "util/ByteOrder.h"

namespace quorvane {

void RecordingHeader::Encode(uint8_t* out) const {
  le::PutF64(out + 0, StartTime);
  le::PutI32(out + 8, FrameCount);
  le::PutI32(out + 12, DurationMs);
  le::PutI32(out + 16, Width);
  le::PutI32(out + 20, Height);
  le::PutI32(out + 24, Stride);
  le::PutI32(out + 28, ImageSize);
  le::PutI32(out + 32, DibHeaderSize);
  le::PutU8(out + 36, HasSound);
}

RecordingHeader RecordingHeader::Decode(const uint8_t* in) {
  RecordingHeader h;
  h.StartTime = le::GetF64(in + 0);
  h.FrameCount = le::GetI32(in + 8);
  h.DurationMs = le::GetI32(in + 12);
  h.Width = le::GetI32(in + 16);
  h.Height = le::GetI32(in + 20);
  h.Stride = le::GetI32(in + 24);
  h.ImageSize = le::GetI32(in + 28);
  h.DibHeaderSize = le::GetI32(in + 32);
  h.HasSound = le::GetU8(in + 36);
  return h;
}

}  // namespace quorvane
