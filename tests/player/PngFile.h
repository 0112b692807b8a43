#pragma once
// PNG files as the player's --png writes them, read back for comparison.
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane::testing {

// Reads an 8-bit RGB PNG into 0x00RRGGBB words.
inline std::vector<uint32_t> ReadPng(const std::string& path, int32_t& w, int32_t& h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
  std::vector<uint32_t> out(rgb.size() / 3);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
  return out;
}

}  // namespace quorvane::testing
