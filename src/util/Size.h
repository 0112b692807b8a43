#pragma once
#include <cstdint>

namespace quorvane {

// A width and a height in pixels.
struct Size {
  int32_t Width = 0;
  int32_t Height = 0;

  friend bool operator==(const Size&, const Size&) = default;
};

}  // namespace quorvane
