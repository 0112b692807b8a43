#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
}  // namespace quorvane::test
