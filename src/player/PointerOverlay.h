#pragma once
// The marks the player lays over the screen, which the recording keeps out of its pixels: the
// arrow on the pointer of the frame shown, and for RingMs after a frame with a click a ring
// around where the click was (the ring below, the arrow on top). The window blits the marks with
// its toolkit; the exporter paints them into its pictures with Paint(). Both place them with
// Place(), so a mark lands on the same pixel wherever it is drawn.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/RecordingFrame.h"
#include "player/PointerShape.h"

namespace quorvane {

class PointerOverlay {
 public:
  static constexpr int64_t RingMs = 600;  // how long a click mark stays

  struct Mark {
    const PointerShape* shape;
    int32_t x, y;  // in recording pixels; the shape's hot spot lies there
  };

  PointerOverlay();
  PointerOverlay(const PointerOverlay&) = delete;  // marks point into the shapes
  PointerOverlay& operator=(const PointerOverlay&) = delete;

  // Back to the state before frame 0.
  void Reset();
  // `frame` was applied and is shown from `frameTimeMs` on; a click in it starts a ring.
  void FrameShown(const RecordingFrame& frame, int64_t frameTimeMs);
  bool RingShown(int64_t positionMs) const { return ring_.code != 0 && positionMs < ring_.until; }
  int64_t RingUntilMs() const { return ring_.until; }

  // The marks at `positionMs`, ring first; `pointer` is the frame on screen (nullptr: none yet).
  const std::vector<Mark>& MarksAt(int64_t positionMs, const RecordingFrame* pointer, bool arrow = true,
                                   bool rings = true);

  const PointerShape& ArrowShape() const { return arrow_; }
  const PointerShape& RingShape(uint8_t clickCode) const { return rings_[clickCode == 2]; }

  // The top left corner of `mark` on a picture that shows the recording at `scale`: the position
  // scales, the shape keeps its size.
  static void Place(const Mark& mark, double scale, int32_t& left, int32_t& top);
  // Paints `mark` into a picture of 0x00RRGGBB words (`pitch` words a row), clipped to it; the
  // shape's opaque pixels replace the picture's.
  static void Paint(const Mark& mark, double scale, uint32_t* pixels, int32_t width, int32_t height, int32_t pitch);

 private:
  struct Ring {
    uint8_t code = 0;
    int32_t x = 0, y = 0;
    int64_t until = -1;
  };
  PointerShape arrow_;
  PointerShape rings_[2];
  Ring ring_;
  std::vector<Mark> marks_;
};

}  // namespace quorvane
