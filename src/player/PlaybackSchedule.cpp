/*
 * Spaces the frames evenly by one frame length, which For picks. FrameTimeMs rounds each multiple
 * afresh, so rounding errors do not add up, and FrameAt inverts it.
 */
#include "player/PlaybackSchedule.h"

#include <cmath>

namespace quorvane {

PlaybackSchedule PlaybackSchedule::For(size_t frames, bool finished, int32_t frameCount, int32_t durationMs,
                                       int64_t audioMs) {
  double frameMs = SilentFrameMs;
  if (finished && frameCount > 0 && durationMs > 0)
    frameMs = static_cast<double>(durationMs) / frameCount;
  else if (!finished && frames > 0 && audioMs > 0)
    frameMs = static_cast<double>(audioMs) / static_cast<double>(frames);
  return PlaybackSchedule(frames, frameMs);
}

int64_t PlaybackSchedule::FrameTimeMs(size_t frame) const {
  return static_cast<int64_t>(std::llround(static_cast<double>(frame) * frameMs_));
}

size_t PlaybackSchedule::FrameAt(int64_t ms) const {
  if (frames_ == 0 || ms <= 0) return 0;
  const double due = frameMs_ > 0 ? static_cast<double>(ms) / frameMs_ : static_cast<double>(frames_);
  // Comparing before the cast keeps a huge quotient out of size_t. At 6 frames a second, 333 ms
  // divides to 1.998, so f starts at 1, and the first loop lifts it to frame 2, whose time rounds
  // to 333.
  size_t f = due >= static_cast<double>(frames_ - 1) ? frames_ - 1 : static_cast<size_t>(due);
  // Rounding of FrameTimeMs may put a frame a millisecond either side of the division.
  while (f + 1 < frames_ && FrameTimeMs(f + 1) <= ms) ++f;
  while (f > 0 && FrameTimeMs(f) > ms) --f;
  return f;
}

int64_t PlaybackSchedule::TotalMs() const { return FrameTimeMs(frames_); }

}  // namespace quorvane
