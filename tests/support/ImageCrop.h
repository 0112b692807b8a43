#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/Rect.h"
#include "util/RowStride.h"

namespace quorvane::test {

// The rows of `area` (inside the root) of a whole-screen capture at `bits` (8 or 32), each padded
// to the recording's row stride.
inline std::vector<uint8_t> CropOf(const std::vector<uint8_t>& screen, int rootWidth, const Rect& area, int bits) {
  const size_t stride = RowStride(rootWidth * bits), out = RowStride(area.Width * bits);
  std::vector<uint8_t> crop;
  for (int r = 0; r < area.Height; ++r) {
    const auto from = screen.begin() + (area.Top + r) * stride + area.Left * bits / 8;
    crop.insert(crop.end(), from, from + area.Width * bits / 8);
    crop.resize((r + 1) * out, 0);
  }
  return crop;
}

}  // namespace quorvane::test
