/*
 * Checks rectangle arithmetic on fixed values: edges against extents, clipping to a screen,
 * containment and emptiness.
 */
#include "util/Rect.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(Rect, EdgesAndExtentDescribeTheSamePixels) {
  // The right and bottom edges lie just outside the rectangle, so the width is 36 - (-4) = 40 and
  // the height 51 - 17 = 34.
  const Rect band = Rect::FromEdges(-4, 17, 36, 51);
  EXPECT_EQ(band, (Rect{-4, 17, 40, 34}));
  EXPECT_EQ(band.Right(), 36);
  EXPECT_EQ(band.Bottom(), 51);
  EXPECT_EQ(band.Origin(), (Point{-4, 17}));
  EXPECT_EQ(band.Extent(), (Size{40, 34}));
  EXPECT_EQ(Rect::At(Point{-4, 17}, Size{40, 34}), band);
}

// The intersection with a 100 x 50 screen, and whether the screen holds the rectangle whole.
TEST(Rect, IntersectionAndContainment) {
  const Rect screen{0, 0, 100, 50};
  const struct {
    const char* name;
    Rect rect, inScreen;
    bool contained;
  } cases[] = {
      {"inside", {10, 5, 20, 10}, {10, 5, 20, 10}, true},
      {"the whole screen", {0, 0, 100, 50}, {0, 0, 100, 50}, true},
      {"over the left and top edges", {-8, -17, 20, 30}, {0, 0, 12, 13}, false},
      {"over the right and bottom edges", {90, 40, 20, 20}, {90, 40, 10, 10}, false},
      {"touching the right edge only", {100, 0, 5, 5}, {100, 0, 0, 5}, false},
      {"far away", {500, 500, 5, 5}, {500, 500, 0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Rect cut = c.rect.Intersection(screen);
    EXPECT_EQ(cut.IsEmpty(), c.inScreen.IsEmpty());
    // Without an overlap only the emptiness counts; the position listed for such a row, as 500,
    // 500, is not compared.
    if (!cut.IsEmpty()) {
      EXPECT_EQ(cut, c.inScreen);
    }
    EXPECT_EQ(screen.Contains(c.rect), c.contained);
  }
  // One side of zero or less makes a rectangle empty, whatever the other side is.
  EXPECT_TRUE((Rect{3, 3, 0, 7}).IsEmpty());
  EXPECT_TRUE((Rect{3, 3, 7, -1}).IsEmpty());
}

}  // namespace
}  // namespace quorvane
