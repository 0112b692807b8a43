#include "player/PointerOverlay.h"

#include <algorithm>

namespace quorvane {

PointerOverlay::PointerOverlay()
    : arrow_(PointerShape::Arrow()), rings_{PointerShape::ClickRing(1), PointerShape::ClickRing(2)} {}

void PointerOverlay::Reset() { ring_ = Ring{}; }

void PointerOverlay::FrameShown(const RecordingFrame& frame, int64_t frameTimeMs) {
  if (frame.ClickCode) ring_ = Ring{frame.ClickCode, frame.CursorX, frame.CursorY, frameTimeMs + RingMs};
}

const std::vector<PointerOverlay::Mark>& PointerOverlay::MarksAt(int64_t positionMs, const RecordingFrame* pointer,
                                                                 bool arrow, bool rings) {
  marks_.clear();
  if (rings && RingShown(positionMs)) marks_.push_back({&RingShape(ring_.code), ring_.x, ring_.y});
  if (arrow && pointer) marks_.push_back({&arrow_, pointer->CursorX, pointer->CursorY});
  return marks_;
}

namespace {

// A recording may carry any 32-bit position. Scaled and moved by the hot spot it is worked out in
// 64 bits and held within +-Far, beyond any screen, so that the corner plus a picture's or a
// shape's size stays a valid int32_t for every caller.
int32_t Corner(int32_t position, double scale, int32_t hot) {
  constexpr int64_t Far = int64_t{1} << 24;
  const double scaled = std::clamp(static_cast<double>(position) * scale, -2.0 * Far, 2.0 * Far);
  return static_cast<int32_t>(std::clamp(static_cast<int64_t>(scaled) - hot, -Far, Far));
}

}  // namespace

void PointerOverlay::Place(const Mark& mark, double scale, int32_t& left, int32_t& top) {
  left = Corner(mark.x, scale, mark.shape->HotX);
  top = Corner(mark.y, scale, mark.shape->HotY);
}

void PointerOverlay::Paint(const Mark& mark, double scale, uint32_t* pixels, int32_t width, int32_t height,
                           int32_t pitch) {
  int32_t left, top;
  Place(mark, scale, left, top);
  const PointerShape& s = *mark.shape;
  const int64_t x0 = std::max<int64_t>(0, -int64_t{left}), x1 = std::min<int64_t>(s.Width, int64_t{width} - left);
  const int64_t y0 = std::max<int64_t>(0, -int64_t{top}), y1 = std::min<int64_t>(s.Height, int64_t{height} - top);
  for (int64_t y = y0; y < y1; ++y) {
    uint32_t* row = pixels + static_cast<size_t>(top + y) * static_cast<size_t>(pitch);
    for (int64_t x = x0; x < x1; ++x)
      if (const uint32_t p = s.At(static_cast<int32_t>(x), static_cast<int32_t>(y)); p >> 24)
        row[left + x] = p & 0xFFFFFF;
  }
}

}  // namespace quorvane
