#pragma once
// The known screen contents the X11 tests paint and check, as 0x00RRGGBB by pixel.
#include <cstdint>

namespace quorvane::test {

// Cells of the eight colours whose channels are 0 or 255: exact on every TrueColor depth and
// each one a VGA colour. Cell edges fall on no word boundary at any recording depth.
inline uint32_t PrimaryColour(int i) {
  return (i & 1 ? 0xFF0000u : 0) | (i & 2 ? 0x00FF00u : 0) | (i & 4 ? 0x0000FFu : 0);
}
inline int PrimaryCell(int x, int y) { return (x / 37 + (y / 29) * 3) % 8; }
inline uint32_t PrimaryPattern(int x, int y) { return PrimaryColour(PrimaryCell(x, y)); }

// What the scene's window shows from its own corner: cells of the primary colours again, smaller
// and shifted, so that the window never matches the root behind it.
inline uint32_t WindowPattern(int x, int y) { return PrimaryColour((x / 11 + (y / 7) * 5 + 3) % 8); }

// Smooth gradients with mid tones and a few sharp features: what a real desktop looks like to
// the converter, for comparisons of the whole pipeline.
inline uint32_t GradientPattern(int x, int y) {
  const uint32_t r = static_cast<uint32_t>(x * 255 / 1023) & 0xFF;
  const uint32_t g = static_cast<uint32_t>(y * 255 / 767) & 0xFF;
  const uint32_t b = static_cast<uint32_t>((x ^ y) & 0xFF);
  if ((x / 64 + y / 48) % 5 == 0) return 0x336699;
  return r << 16 | g << 8 | b;
}

}  // namespace quorvane::test
