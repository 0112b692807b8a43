#include "util/SteadyTickClock.h"

#include <chrono>

namespace quorvane {

// The cast keeps the count modulo 2^32, so unsigned differences stay right across a wrap.
uint32_t SteadyTickClock::Milliseconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace quorvane
