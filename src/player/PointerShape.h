#pragma once
// What the player draws over the screen, since the recording keeps the pointer out of its
// pixels: an arrow with its tip on the pointer's position, and a ring around the position of a
// click (red for the left button, blue for the right). Images are ARGB words; alpha is 0 or 255.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvane {

struct PointerShape {
  int32_t Width = 0, Height = 0;
  int32_t HotX = 0, HotY = 0;  // the pixel of the image that lies on the position
  std::vector<uint32_t> Pixels;

  uint32_t At(int32_t x, int32_t y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }

  static constexpr uint32_t Outline = 0xFF000000;
  static constexpr uint32_t Fill = 0xFFFFFFFF;
  static constexpr uint32_t LeftClick = 0xFFFF2020;
  static constexpr uint32_t RightClick = 0xFF2060FF;

  static PointerShape Arrow();
  static PointerShape ClickRing(uint8_t clickCode);  // 1 left, 2 right
};

}  // namespace quorvane
