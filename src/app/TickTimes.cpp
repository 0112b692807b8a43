/*
 * Keeps the first tick's duration apart from the maximum of later ones, and words both with the
 * caller's skip count.
 */
#include "app/TickTimes.h"

#include <algorithm>
#include <cstdio>

namespace quorvane {

void TickTimes::Add(Clock::duration took) {
  // Ticks of 90, 12 and 30 ms leave first_ at 90 and longestAfterFirst_ at 30.
  if (ticked_)
    longestAfterFirst_ = std::max(longestAfterFirst_, took);
  else
    first_ = took;
  ticked_ = true;
}

std::string TickTimes::Report(int skippedTicks, bool stats) const {
  std::string text;
  if (skippedTicks > 0)
    text += "quorvane-record: " + std::to_string(skippedTicks) +
            " ticks were skipped: the compression fell behind the screen\n";
  // With fewer than two ticks added, a figure not yet set prints as 0.0 ms.
  if (stats) {
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    char line[160];
    std::snprintf(line, sizeof line,
                  "quorvane-record: stats: %d ticks skipped, first tick %.1f ms, longest tick after it %.1f ms\n",
                  skippedTicks, ms(first_), ms(longestAfterFirst_));
    text += line;
  }
  return text;
}

}  // namespace quorvane
