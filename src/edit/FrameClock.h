#pragma once
// When each frame of a recording falls, as the player paces it: a finished file spreads its
// FrameCount frames over DurationMs; an unfinished one spreads its frames over the length of
// its sound (delivered in step with them), or without sound plays them at 6 a second.
#include <cstddef>
#include <cstdint>

namespace quorvane {

class RecordingReader;

class FrameClock {
 public:
  static constexpr double SilentFrameMs = 1000.0 / 6;
  static constexpr int64_t AudioBlockBytes = 65;
  static constexpr int64_t AudioBlockMs = 40;

  explicit FrameClock(const RecordingReader& reader);
  FrameClock(size_t frames, double frameMs) : frames_(frames), frameMs_(frameMs) {}

  size_t Frames() const { return frames_; }
  double FrameMs() const { return frameMs_; }
  int64_t TimeMs(size_t frame) const;  // frame 0 at 0
  // The frame on screen at `ms`: the last one due by then.
  size_t FrameAt(int64_t ms) const;
  // The time `frames` frames take.
  int64_t SpanMs(size_t frames) const { return TimeMs(frames); }

 private:
  size_t frames_ = 0;
  double frameMs_ = SilentFrameMs;
};

}  // namespace quorvane
