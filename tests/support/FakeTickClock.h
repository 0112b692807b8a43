#pragma once
#include "util/TickClock.h"

namespace quorvane::test {

// A tick count that moves only when the test says so.
class FakeTickClock : public TickClock {
 public:
  explicit FakeTickClock(uint32_t start = 0) : now(start) {}
  uint32_t Milliseconds() override { return now; }
  void Advance(uint32_t ms) { now += ms; }
  uint32_t now;
};

}  // namespace quorvane::test
