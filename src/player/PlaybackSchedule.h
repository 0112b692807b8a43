#pragma once
// When each frame of a recording is shown. A finished file spreads its FrameCount frames over
// its DurationMs. An unfinished one has no duration: with sound, its frames are spread over the
// length of the sound (which the microphone delivered in step with the frames); without, they
// play at 6 frames a second.
#include <cstddef>
#include <cstdint>

namespace quorvane {

class PlaybackSchedule {
 public:
  static constexpr double SilentFrameMs = 1000.0 / 6;

  PlaybackSchedule() = default;
  PlaybackSchedule(size_t frames, double frameMs) : frames_(frames), frameMs_(frameMs) {}
  // frames: the complete records found; audioMs: length of the decoded sound.
  static PlaybackSchedule For(size_t frames, bool finished, int32_t frameCount, int32_t durationMs, int64_t audioMs);

  size_t Frames() const { return frames_; }
  double FrameMs() const { return frameMs_; }
  int64_t FrameTimeMs(size_t frame) const;  // frame 0 at 0
  // The last frame due at `ms` (0 before the first is due; Frames() - 1 after the end).
  size_t FrameAt(int64_t ms) const;
  // The end of the last frame's interval.
  int64_t TotalMs() const;

 private:
  size_t frames_ = 0;
  double frameMs_ = SilentFrameMs;
};

}  // namespace quorvane
