#pragma once
#include <cstdint>

namespace quorvane {

// Where the bar lies: its window's top-left corner, in screen pixels.
struct BarPlace {
  int32_t Left = 0;
  int32_t Top = 0;
};

}  // namespace quorvane
