#include <gtest/gtest.h>

#include <vector>

#include "capture/PointerTracker.h"

namespace quorvane::test {
namespace {

struct Report {
  bool visible;
  Point position;
};

// Each frame carries the last position reported by a visible pointer; none at all leaves it far
// outside the picture.
TEST(PointerTrackerTest, EachFrameCarriesTheLastKnownPosition) {
  struct Row {
    std::vector<Report> reports;
    Point expected;
    bool known;
  };
  constexpr int32_t U = PointerTracker::Unknown;
  const Row rows[] = {
      {{}, {U, U}, false},
      {{{false, {5, 5}}}, {U, U}, false},
      {{{true, {10, 20}}}, {10, 20}, true},
      {{{true, {10, 20}}, {false, {0, 0}}}, {10, 20}, true},         // hidden: the last position stays
      {{{true, {10, 20}}, {true, {-30, 1200}}}, {-30, 1200}, true},  // not clamped
      {{{true, {0, 0}}}, {0, 0}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reports.size());
    PointerTracker tracker;
    for (const Report& r : row.reports) tracker.Report(r.visible, r.position);
    EXPECT_EQ(tracker.Position(), row.expected);
    EXPECT_EQ(tracker.Known(), row.known);
  }
}

}  // namespace
}  // namespace quorvane::test
