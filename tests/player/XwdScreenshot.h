#pragma once
// The X server's own picture of its screen: `xwd -root -silent`, read into 0x00RRGGBB words.
// Only the TrueColor ZPixmap of a depth-24 screen (red in bits 16-23) is understood.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace quorvane::testing {

struct Screenshot {
  int32_t Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
  uint32_t At(int32_t x, int32_t y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

inline bool TakeScreenshot(Screenshot& shot, std::string& why) {
  FILE* p = popen("xwd -root -silent", "r");
  if (!p) return why = "cannot run xwd", false;
  std::vector<uint8_t> data;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) data.insert(data.end(), buf, buf + n);
  pclose(p);
  if (data.size() < 100) return why = "xwd gave no image", false;
  auto field = [&](int i) {
    const uint8_t* q = data.data() + 4 * i;  // the header is big-endian
    return uint32_t{q[0]} << 24 | uint32_t{q[1]} << 16 | uint32_t{q[2]} << 8 | q[3];
  };
  const uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5);
  const uint32_t byteOrder = field(7), bpp = field(11), bytesPerLine = field(12), ncolors = field(19);
  // Pixels of a depth-24 screen come as 32 or as packed 24 bits, whichever the server's image has.
  const uint32_t bytesPerPixel = bpp / 8;
  if (format != 2 || (bpp != 24 && bpp != 32) || bytesPerLine < width * bytesPerPixel)
    return why = "xwd image is not a 24- or 32-bit ZPixmap", false;
  const size_t start = headerSize + static_cast<size_t>(ncolors) * 12;
  if (data.size() < start + static_cast<size_t>(bytesPerLine) * height) return why = "xwd image is short", false;
  shot.Width = static_cast<int32_t>(width);
  shot.Height = static_cast<int32_t>(height);
  shot.Pixels.resize(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* q = data.data() + start + static_cast<size_t>(y) * bytesPerLine + bytesPerPixel * x;
      uint32_t v = 0;
      for (uint32_t i = 0; i < bytesPerPixel; ++i)
        v |= uint32_t{q[i]} << (8 * (byteOrder == 0 ? i : bytesPerPixel - 1 - i));
      shot.Pixels[static_cast<size_t>(y) * width + x] = v & 0xFFFFFF;
    }
  return true;
}

}  // namespace quorvane::testing
