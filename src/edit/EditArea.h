#pragma once
#include <cstdint>

namespace quorvane {

// A rectangle of the picture to cover, in pixels.
struct EditArea {
  int32_t X = 0, Y = 0, W = 0, H = 0;
  int32_t Right() const { return X + W; }
  int32_t Bottom() const { return Y + H; }
};

}  // namespace quorvane
