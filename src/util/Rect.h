#pragma once
#include <algorithm>
#include <cstdint>

#include "util/Point.h"
#include "util/Size.h"

namespace quorvane {

// A rectangle of pixels: its top-left pixel (Left, Top) and its extent. Right() and Bottom() are
// exclusive: it covers columns Left to Right() - 1 and rows Top to Bottom() - 1.
struct Rect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;

  static constexpr Rect At(Point origin, Size size) { return Rect{origin.X, origin.Y, size.Width, size.Height}; }
  static constexpr Rect FromEdges(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return Rect{left, top, right - left, bottom - top};
  }

  constexpr int32_t Right() const { return Left + Width; }
  constexpr int32_t Bottom() const { return Top + Height; }
  constexpr Point Origin() const { return Point{Left, Top}; }
  constexpr Size Extent() const { return Size{Width, Height}; }
  constexpr bool IsEmpty() const { return Width <= 0 || Height <= 0; }
  constexpr bool Contains(const Rect& inner) const {
    return inner.Left >= Left && inner.Top >= Top && inner.Right() <= Right() && inner.Bottom() <= Bottom();
  }
  // The pixels that both cover; empty (Width or Height 0) when they do not meet.
  constexpr Rect Intersection(const Rect& other) const {
    const int32_t left = std::max(Left, other.Left), top = std::max(Top, other.Top);
    const int32_t right = std::min(Right(), other.Right()), bottom = std::min(Bottom(), other.Bottom());
    return Rect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
  }

  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace quorvane
