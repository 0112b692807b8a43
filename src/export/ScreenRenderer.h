#pragma once
// The recording's screen as the player shows it, picture by picture, for an export: frames are
// applied in order (only the regions they change are converted to 0x00RRGGBB again), and the
// pointer arrow and click rings are laid over it with the player's own overlay.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "format/RecordingReader.h"
#include "player/PlaybackSchedule.h"
#include "player/PointerOverlay.h"
#include "player/RgbConverter.h"

namespace quorvane {

class ScreenRenderer {
 public:
  ScreenRenderer(const RecordingReader& reader, const PlaybackSchedule& schedule, bool pointer, bool clicks);

  int32_t Width() const { return canvas_.Width(); }
  int32_t Height() const { return canvas_.Height(); }

  // Back to the state before frame 0.
  void Restart();
  // Brings the screen to `frame`, which must not lie before the frame shown. Throws
  // RecordingFormatError for a packet that cannot be applied.
  void ShowFrame(size_t frame);

  // The screen with the marks due at `positionMs` painted on it, Width() words a row. It stays
  // valid until the next call of ShowFrame() or Compose(), which take the marks off again.
  const uint32_t* Compose(int64_t positionMs);
  // The screen without marks.
  const uint32_t* Screen();
  // The rows that changed since the last call (the screen and the marks on it); false when every
  // row may have changed (the first picture, after Restart()).
  bool TakeChangedRows(std::vector<std::pair<int32_t, int32_t>>& rows);

  // Paints the marks due at `positionMs` into another picture that shows the screen at `scale`.
  void PaintMarks(int64_t positionMs, double scale, uint32_t* picture, int32_t width, int32_t height);

 private:
  struct Saved {
    int32_t left, top, width, height;
    std::vector<uint32_t> pixels;
  };
  void TakeMarksOff();

  const RecordingReader& reader_;
  PlaybackSchedule schedule_;
  bool pointer_, clicks_;
  RgbConverter converter_;
  FrameCanvas canvas_;
  std::vector<uint32_t> screen_;
  PointerOverlay overlay_;
  std::vector<RegionBlock> changed_;
  std::vector<Saved> saved_;
  size_t applied_ = 0;                                    // frames painted onto the canvas
  std::vector<std::pair<int32_t, int32_t>> changedRows_;  // top, bottom
  bool allChanged_ = true;
};

}  // namespace quorvane
