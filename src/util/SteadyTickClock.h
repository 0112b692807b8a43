#pragma once
#include "util/TickClock.h"

namespace quorvane {

// Milliseconds of the monotonic clock, truncated to 32 bits.
class SteadyTickClock final : public TickClock {
 public:
  uint32_t Milliseconds() override;
};

}  // namespace quorvane
