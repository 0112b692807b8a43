#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "capture/PointerTracker.h"
#include "player/PointerOverlay.h"

namespace quorvane::test {
namespace {

// A frame whose pointer was never known (the compositor drew it into the picture) gets no arrow
// of the player's; a known one does.
TEST(PointerOverlayTest, NoArrowWhereThePointerWasNeverKnown) {
  const int32_t U = PointerTracker::Unknown;
  const struct {
    int32_t x, y;
    bool painted;
  } rows[] = {{U, U, false}, {40, 30, true}, {0, 0, true}, {U, 30, false}, {40, U, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
    PointerOverlay overlay;
    RecordingFrame frame;
    frame.CursorX = row.x, frame.CursorY = row.y;
    overlay.FrameShown(frame, 0);
    std::vector<uint32_t> picture(size_t(80) * 60, 0x123456);
    for (const auto& mark : overlay.MarksAt(0, &frame)) PointerOverlay::Paint(mark, 1.0, picture.data(), 80, 60, 80);
    const bool painted = std::any_of(picture.begin(), picture.end(), [](uint32_t p) { return p != 0x123456; });
    EXPECT_EQ(painted, row.painted);
  }
}

// Any 32-bit position a file may carry, at any scale, paints inside the picture or not at all.
TEST(PointerOverlayTest, PositionsFarOffThePictureAreClipped) {
  const int32_t positions[] = {INT32_MAX, INT32_MAX - 15, INT32_MAX - 40, INT32_MIN, INT32_MIN + 15, -32768, 70};
  const double scales[] = {1.0, 0.5, 3.0, 1e-9};
  PointerOverlay overlay;
  for (const int32_t x : positions)
    for (const int32_t y : positions)
      for (const double scale : scales) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y) + " at " + std::to_string(scale));
        // A guard row either side catches a write outside the picture.
        const int32_t w = 80, h = 60;
        std::vector<uint32_t> buffer(size_t(w) * (h + 2), 0x123456);
        for (const PointerShape* shape : {&overlay.ArrowShape(), &overlay.RingShape(1)}) {
          PointerOverlay::Paint({shape, x, y}, scale, buffer.data() + w, w, h, w);
          int32_t left = 0, top = 0;
          PointerOverlay::Place({shape, x, y}, scale, left, top);
          EXPECT_LE(int64_t{left} + shape->Width, INT32_MAX);
          EXPECT_LE(int64_t{top} + shape->Height, INT32_MAX);
        }
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + w, [](uint32_t p) { return p == 0x123456; }));
        EXPECT_TRUE(std::all_of(buffer.end() - w, buffer.end(), [](uint32_t p) { return p == 0x123456; }));
      }
}

}  // namespace
}  // namespace quorvane::test
