#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

// Writes 0x00RRGGBB words as an 8-bit RGB PNG. Throws std::runtime_error naming the path.
class PngWriter {
 public:
  static void Write(const std::string& path, int32_t width, int32_t height, const std::vector<uint32_t>& xrgb);
};

}  // namespace quorvane
