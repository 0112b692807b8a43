#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvane {

// Writes 0x00RRGGBB words as an 8-bit RGB PNG. Throws std::runtime_error naming `shownAs` (the
// name the user gave, when `path` is a staging file) or else the path.
class PngWriter {
 public:
  // Fills one row of `width` words, top row first.
  using RowSource = std::function<void(int32_t y, uint32_t* xrgb)>;

  // Row by row: only one row of the picture is held at a time, however large the screen.
  static void Write(const std::string& path, int32_t width, int32_t height, const RowSource& rows,
                    const std::string& shownAs = {});
  static void Write(const std::string& path, int32_t width, int32_t height, const std::vector<uint32_t>& xrgb,
                    const std::string& shownAs = {});
};

}  // namespace quorvane
