#pragma once
// The exported clip's frames at a constant rate. A recording's frames come at its own pace
// (FrameMs apart, not always a whole number of milliseconds); output frame k shows the recording
// as the player shows it at StartMs() + k / rate, so source frames are repeated or dropped as
// the rate needs. The rate is kept as a fraction (thousandths of a frame a second) so that the
// container's time base is exact.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "player/PlaybackSchedule.h"

namespace quorvane {

class FrameTiming {
 public:
  // `fromMs`..`toMs` (toMs < 0: the end) cut to the recording; `fps` 0: the recording's pace.
  // Throws std::invalid_argument when the range holds nothing of the recording.
  FrameTiming(const PlaybackSchedule& schedule, int64_t fromMs, int64_t toMs, double fps);

  int64_t StartMs() const { return start_; }
  int64_t EndMs() const { return end_; }
  int64_t DurationMs() const { return end_ - start_; }
  // The rate as RateNum / RateDen frames a second.
  int32_t RateNum() const { return num_; }
  int32_t RateDen() const { return den_; }
  double Fps() const { return static_cast<double>(num_) / den_; }

  size_t OutputFrames() const { return count_; }
  // Where output frame k lies in the recording, in ms from its start.
  int64_t OutputTimeMs(size_t k) const;
  // The recording's frame on screen at output frame k.
  size_t SourceFrame(size_t k) const { return schedule_.FrameAt(OutputTimeMs(k)); }

 private:
  PlaybackSchedule schedule_;
  int64_t start_ = 0, end_ = 0;
  int32_t num_ = 1, den_ = 1;
  size_t count_ = 0;
};

}  // namespace quorvane
