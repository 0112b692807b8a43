#pragma once
// How long the recorder's ticks held a recording program's loop, for quorvane-record's end
// report: the first tick (which grabs the whole screen) apart from the longest after it.
#include <chrono>
#include <string>

namespace quorvane {

class TickTimes final {
 public:
  using Clock = std::chrono::steady_clock;

  // Times one tick: `tick` runs, and its duration is counted whatever it throws.
  template <typename Tick>
  void Time(Tick&& tick) {
    const Clock::time_point start = Clock::now();
    struct Count {
      TickTimes& times;
      Clock::time_point start;
      ~Count() { times.Add(Clock::now() - start); }
    } count{*this, start};
    tick();
  }

  void Add(Clock::duration took);

  // The lines said at the end: skipped ticks always, the figures when `stats` was asked for.
  // Empty when there is nothing to say.
  std::string Report(int skippedTicks, bool stats) const;

 private:
  Clock::duration first_{}, longestAfterFirst_{};
  bool ticked_ = false;
};

}  // namespace quorvane
