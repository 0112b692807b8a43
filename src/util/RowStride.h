#pragma once
#include <cstdint>

namespace quorvane {

// Bytes of a bitmap row of `bits` bits, padded to a 32-bit boundary: ((bits + 31) div 32) * 4.
// The argument is a pixel count already multiplied by the bits per pixel.
constexpr int32_t RowStride(int32_t bits) { return ((bits + 31) / 32) * 4; }

}  // namespace quorvane
