/*
 * Keeps the recording's canvas in its own pixel format and beside it a converted copy, screen_, on
 * which marks are painted in place. ShowFrame() applies packets and converts the regions they
 * changed; Compose() saves the pixels under each mark before painting it. ShowFrame(), Screen()
 * and Compose() all begin with TakeMarksOff(), which puts those pixels back. Frames, marks and
 * their removal add to one list of changed rows, which TakeChangedRows() hands over.
 */
#include "export/ScreenRenderer.h"

#include <algorithm>

namespace quorvane {

ScreenRenderer::ScreenRenderer(const RecordingReader& reader, const PlaybackSchedule& schedule, bool pointer,
                               bool clicks)
    : reader_(reader),
      schedule_(schedule),
      pointer_(pointer),
      clicks_(clicks),
      converter_(reader.BitsPerPixel(), reader.ColourTable()),
      canvas_(reader.NewCanvas()),
      screen_(static_cast<size_t>(canvas_.Width()) * canvas_.Height(), 0) {
  converter_.Convert(canvas_, 0, 0, Width(), Height(), screen_.data(), Width());
}

// The saved pixels are dropped rather than put back, because the whole screen is converted anew
// from the cleared canvas.
void ScreenRenderer::Restart() {
  saved_.clear();
  canvas_.Clear();
  overlay_.Reset();
  applied_ = 0;
  allChanged_ = true;
  converter_.Convert(canvas_, 0, 0, Width(), Height(), screen_.data(), Width());
}

void ScreenRenderer::ShowFrame(size_t frame) {
  TakeMarksOff();
  changed_.clear();
  // Each packet builds on the ones before, so none may be skipped: going from frame 2 to 5 applies
  // 3, 4 and 5. A frame already passed applies nothing. applied_ moves on only after both calls,
  // so a packet that throws is not counted.
  for (; applied_ <= frame; ++applied_) {
    reader_.ApplyFrame(applied_, canvas_, &changed_);
    overlay_.FrameShown(reader_.Frames()[applied_], schedule_.FrameTimeMs(applied_));
  }
  for (const RegionBlock& b : changed_) changedRows_.emplace_back(b.Top, b.Bottom);
  for (const RegionBlock& b : changed_)
    converter_.Convert(canvas_, b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top,
                       screen_.data() + static_cast<size_t>(b.Top) * Width() + b.Left, Width());
}

const uint32_t* ScreenRenderer::Screen() {
  TakeMarksOff();
  return screen_.data();
}

const uint32_t* ScreenRenderer::Compose(int64_t positionMs) {
  TakeMarksOff();
  // applied_ is one past the frame on the canvas, and 0 while there is none.
  const RecordingFrame* shown = applied_ > 0 ? &reader_.Frames()[applied_ - 1] : nullptr;
  for (const PointerOverlay::Mark& m : overlay_.MarksAt(positionMs, shown, pointer_, clicks_)) {
    // Keep what the mark covers, so that the next picture starts from the bare screen.
    int32_t left, top;
    PointerOverlay::Place(m, 1.0, left, top);
    // In 64 bits: the corner may lie far off the screen.
    const int64_t x0 = std::max<int64_t>(0, left), y0 = std::max<int64_t>(0, top);
    // Clips the mark to the screen: with left -5 and a width of 12, columns 0 to 6 are saved.
    const int64_t x1 = std::min<int64_t>(Width(), int64_t{left} + m.shape->Width);
    const int64_t y1 = std::min<int64_t>(Height(), int64_t{top} + m.shape->Height);
    if (x1 <= x0 || y1 <= y0) continue;
    Saved s{static_cast<int32_t>(x0),
            static_cast<int32_t>(y0),
            static_cast<int32_t>(x1 - x0),
            static_cast<int32_t>(y1 - y0),
            {}};
    s.pixels.resize(static_cast<size_t>(s.width) * s.height);
    for (int32_t y = 0; y < s.height; ++y)
      std::copy_n(screen_.data() + static_cast<size_t>(s.top + y) * Width() + s.left, s.width,
                  s.pixels.data() + static_cast<size_t>(y) * s.width);
    changedRows_.emplace_back(s.top, s.top + s.height);
    saved_.push_back(std::move(s));
    PointerOverlay::Paint(m, 1.0, screen_.data(), Width(), Height(), Width());
  }
  return screen_.data();
}

// Saves nothing of what it covers, so the caller must fill `picture` afresh before painting
// another position. Its rows are taken to be `width` words apart.
void ScreenRenderer::PaintMarks(int64_t positionMs, double scale, uint32_t* picture, int32_t width, int32_t height) {
  const RecordingFrame* shown = applied_ > 0 ? &reader_.Frames()[applied_ - 1] : nullptr;
  for (const PointerOverlay::Mark& m : overlay_.MarksAt(positionMs, shown, pointer_, clicks_))
    PointerOverlay::Paint(m, scale, picture, width, height, width);
}

bool ScreenRenderer::TakeChangedRows(std::vector<std::pair<int32_t, int32_t>>& rows) {
  // The swap hands the list over without copying and keeps the caller's old vector, emptied, for
  // the rows to come.
  rows.swap(changedRows_);
  changedRows_.clear();
  const bool some = !allChanged_;
  allChanged_ = false;
  return some;
}

void ScreenRenderer::TakeMarksOff() {
  // Last painted first: where marks overlap, the first one's copy holds the bare screen.
  for (auto s = saved_.rbegin(); s != saved_.rend(); ++s) {
    // Taking a mark off changes its rows as well; unlisted, the old mark would stay in a picture
    // updated only by changed rows.
    changedRows_.emplace_back(s->top, s->top + s->height);
    for (int32_t y = 0; y < s->height; ++y)
      std::copy_n(s->pixels.data() + static_cast<size_t>(y) * s->width, s->width,
                  screen_.data() + static_cast<size_t>(s->top + y) * Width() + s->left);
  }
  saved_.clear();
}

}  // namespace quorvane
