/*
 * Maps frame numbers to times and back with one average frame length, taken from the header's
 * duration or, for an unfinished recording, from its whole audio blocks.
 */
#include "edit/FrameClock.h"

#include <cmath>

#include "format/RecordingReader.h"

namespace quorvane {

FrameClock::FrameClock(const RecordingReader& reader) : frames_(reader.Frames().size()) {
  const RecordingHeader& h = reader.Header();
  const int64_t audioMs = reader.TotalAudioBytes() / AudioBlockBytes * AudioBlockMs;
  if (reader.Finished() && h.FrameCount > 0 && h.DurationMs > 0)
    frameMs_ = static_cast<double>(h.DurationMs) / h.FrameCount;
  else if (!reader.Finished() && frames_ > 0 && audioMs > 0)
    frameMs_ = static_cast<double>(audioMs) / static_cast<double>(frames_);
}

int64_t FrameClock::TimeMs(size_t frame) const {
  return static_cast<int64_t>(std::llround(static_cast<double>(frame) * frameMs_));
}

size_t FrameClock::FrameAt(int64_t ms) const {
  if (frames_ == 0 || ms <= 0) return 0;
  const double due = static_cast<double>(ms) / frameMs_;
  // Capped before the cast, then corrected for TimeMs's rounding: at 33.33 ms a frame, 33 ms gives
  // 0.99, so frame 0, but TimeMs(1) is 33 and frame 1 is returned.
  size_t f = due >= static_cast<double>(frames_ - 1) ? frames_ - 1 : static_cast<size_t>(due);
  while (f + 1 < frames_ && TimeMs(f + 1) <= ms) ++f;
  while (f > 0 && TimeMs(f) > ms) --f;
  return f;
}

}  // namespace quorvane
