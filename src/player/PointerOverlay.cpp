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

void PointerOverlay::Place(const Mark& mark, double scale, int32_t& left, int32_t& top) {
  left = static_cast<int32_t>(mark.x * scale) - mark.shape->HotX;
  top = static_cast<int32_t>(mark.y * scale) - mark.shape->HotY;
}

void PointerOverlay::Paint(const Mark& mark, double scale, uint32_t* pixels, int32_t width, int32_t height,
                           int32_t pitch) {
  int32_t left, top;
  Place(mark, scale, left, top);
  const PointerShape& s = *mark.shape;
  const int32_t x0 = std::max(0, -left), x1 = std::min(s.Width, width - left);
  const int32_t y0 = std::max(0, -top), y1 = std::min(s.Height, height - top);
  for (int32_t y = y0; y < y1; ++y) {
    uint32_t* row = pixels + static_cast<size_t>(top + y) * pitch + left;
    for (int32_t x = x0; x < x1; ++x)
      if (const uint32_t p = s.At(x, y); p >> 24) row[x] = p & 0xFFFFFF;
  }
}

}  // namespace quorvane
