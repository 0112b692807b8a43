/*
 * Builds the pointer images pixel by pixel, the arrow from a text drawing and the ring from a
 * distance test; pixels not drawn stay 0, which is transparent.
 */
#include "player/PointerShape.h"

#include <cmath>

namespace quorvane {

PointerShape PointerShape::Arrow() {
  // Each string must be 12 characters long to match Width; Height follows the number of strings.
  // The hot spot stays at 0, 0, the tip.
  static const char* const rows[] = {
      "X           ", "XX          ", "X.X         ", "X..X        ", "X...X       ", "X....X      ", "X.....X     ",
      "X......X    ", "X.......X   ", "X........X  ", "X.........X ", "X......XXXXX", "X...X..X    ", "X..XX..X    ",
      "X.X  X..X   ", "XX   X..X   ", "X     X..X  ", "      X..X  ", "       XX   ",
  };
  PointerShape s;
  s.Width = 12;
  s.Height = static_cast<int32_t>(std::size(rows));
  s.Pixels.resize(static_cast<size_t>(s.Width) * s.Height);
  for (int32_t y = 0; y < s.Height; ++y)
    for (int32_t x = 0; x < s.Width; ++x)
      s.Pixels[static_cast<size_t>(y) * s.Width + x] = rows[y][x] == 'X' ? Outline : rows[y][x] == '.' ? Fill : 0;
  return s;
}

PointerShape PointerShape::ClickRing(uint8_t clickCode) {
  constexpr int32_t radius = 14, size = 2 * radius + 5;
  PointerShape s;
  s.Width = s.Height = size;
  s.HotX = s.HotY = size / 2;
  s.Pixels.resize(static_cast<size_t>(size) * size);
  const uint32_t colour = clickCode == 2 ? RightClick : LeftClick;
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      const double d = std::hypot(x - s.HotX, y - s.HotY);
      // The band is three pixels thick along the axes (distances 13 to 15), and with the centre at
      // 16 of 33 it leaves a clear one-pixel margin.
      if (std::abs(d - radius) <= 1.5) s.Pixels[static_cast<size_t>(y) * size + x] = colour;
    }
  return s;
}

}  // namespace quorvane
