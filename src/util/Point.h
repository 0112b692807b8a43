#pragma once
#include <cstdint>

namespace quorvane {

// A pixel position: X to the right, Y downwards.
struct Point {
  int32_t X = 0;
  int32_t Y = 0;

  friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace quorvane
