#pragma once
#include <cstdint>

namespace quorvane {

// The system's millisecond tick count (Milliseconds meaning): it wraps every 2^32 ms, so
// durations are always taken as unsigned 32-bit differences.
class TickClock {
 public:
  virtual ~TickClock() = default;
  virtual uint32_t Milliseconds() = 0;
};

}  // namespace quorvane
