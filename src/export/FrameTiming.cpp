/*
 * Cuts the asked range to the recording, fixes the rate as a reduced fraction and derives from
 * both the number of output frames. Everything is settled in the constructor.
 */
#include "export/FrameTiming.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

namespace quorvane {

FrameTiming::FrameTiming(const PlaybackSchedule& schedule, int64_t fromMs, int64_t toMs, double fps)
    : schedule_(schedule) {
  const int64_t total = schedule.TotalMs();
  if (schedule.Frames() == 0 || total <= 0) throw std::invalid_argument("the recording holds no frames");
  if (fromMs >= total)
    throw std::invalid_argument("--from lies at or after the end of the recording (" + std::to_string(total) + " ms)");
  start_ = std::max<int64_t>(0, fromMs);
  end_ = toMs < 0 ? total : std::min(toMs, total);
  if (end_ <= start_) throw std::invalid_argument("the range holds nothing of the recording");

  if (fps <= 0) fps = 1000.0 / schedule.FrameMs();
  // 29.97 becomes 29970/1000, reduced to 2997/100. The clamp keeps the rate between 0.001 and 120
  // frames a second, so num is never 0 as a divisor.
  int64_t num = std::llround(fps * 1000), den = 1000;
  num = std::clamp<int64_t>(num, 1, 120000);
  const int64_t g = std::gcd(num, den);
  num_ = static_cast<int32_t>(num / g);
  den_ = static_cast<int32_t>(den / g);
  // As many frames as fill the range, at least one: the duration is off by less than half a frame.
  const double frames = static_cast<double>(DurationMs()) * num_ / (1000.0 * den_);
  count_ = static_cast<size_t>(std::max<long long>(1, std::llround(frames)));
}

int64_t FrameTiming::OutputTimeMs(size_t k) const {
  // Worked out from k each time, so rounding does not add up: at 2997/100 frames 1, 2 and 3 lie
  // 33, 67 and 100 ms after the start.
  return start_ + static_cast<int64_t>(std::llround(static_cast<double>(k) * 1000.0 * den_ / num_));
}

}  // namespace quorvane
