#pragma once
// What the sound tests ask of a recorded signal: which tone it carries.
#include <cmath>
#include <cstdint>
#include <vector>

namespace quorvane::test {

// The frequency with the most energy in `samples` (at `rate`), searched in whole hertz between
// `low` and `high`.
inline int LoudestFrequency(const std::vector<int16_t>& samples, int rate, int low, int high) {
  int best = 0;
  double bestPower = -1;
  for (int f = low; f <= high; ++f) {
    double re = 0, im = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
      const double phase = 2 * M_PI * f * static_cast<double>(i) / rate;
      re += samples[i] * std::cos(phase);
      im += samples[i] * std::sin(phase);
    }
    if (re * re + im * im > bestPower) bestPower = re * re + im * im, best = f;
  }
  return best;
}

}  // namespace quorvane::test
