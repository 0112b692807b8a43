#include "capture/DamageTracker.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace quorvane {
namespace {

// After Reset(10) and one snapshot taken, the events of a row happen before the next snapshot,
// which then tells the changed rows, or that they are not known.
TEST(DamageTrackerTest, EveryWayOfLosingAChangeMakesTheDamageUnknown) {
  struct Row {
    const char* what;
    std::function<void(DamageTracker&)> events;
    bool known;
    std::vector<uint8_t> rows;
  };
  const std::vector<uint8_t> none(10, 0);
  const Row rows[] = {
      {"nothing came", [](DamageTracker&) {}, true, none},
      {"one region", [](DamageTracker& d) { d.AddRows(2, 4); }, true, {0, 0, 1, 1, 0, 0, 0, 0, 0, 0}},
      {"regions of two frames add up",
       [](DamageTracker& d) {
         d.NoteSequence(7, false);
         d.AddRows(0, 1);
         d.NoteSequence(8, false);
         d.AddRows(8, 9);
       },
       true,
       {1, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
      {"clamped to the picture",
       [](DamageTracker& d) { d.AddRows(-5, 1), d.AddRows(9, 40); },
       true,
       {1, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"a frame without damage", [](DamageTracker& d) { d.AddRows(2, 3), d.MarkUnknown(); }, false, {}},
      {"a gap in the sequence",
       [](DamageTracker& d) {
         EXPECT_FALSE(d.NoteSequence(7, false));
         EXPECT_TRUE(d.NoteSequence(9, false)) << "a frame was lost";
       },
       false,
       {}},
      {"a discontinuity", [](DamageTracker& d) { EXPECT_TRUE(d.NoteSequence(1, true)); }, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    DamageTracker tracker;
    tracker.Reset(10);
    std::vector<uint8_t> taken;
    EXPECT_FALSE(tracker.TakeSnapshot(taken)) << "nothing is known before the first snapshot";
    row.events(tracker);
    EXPECT_EQ(tracker.TakeSnapshot(taken), row.known);
    if (row.known) {
      EXPECT_EQ(taken, row.rows);
    }
    // The next snapshot starts afresh.
    EXPECT_TRUE(tracker.TakeSnapshot(taken));
    EXPECT_EQ(taken, none);
  }
}

// A new picture size forgets the sequence, so that the producer's restart is no gap.
TEST(DamageTrackerTest, ResetForgetsTheSequenceAndTheRows) {
  DamageTracker tracker;
  tracker.Reset(4);
  tracker.NoteSequence(100, false);
  tracker.AddRows(0, 4);
  tracker.Reset(6);
  std::vector<uint8_t> taken;
  EXPECT_FALSE(tracker.TakeSnapshot(taken));
  EXPECT_EQ(taken, std::vector<uint8_t>(6, 0));
  EXPECT_FALSE(tracker.NoteSequence(1, false));
  tracker.AddRows(5, 6);
  EXPECT_TRUE(tracker.TakeSnapshot(taken));
  EXPECT_EQ(taken, (std::vector<uint8_t>{0, 0, 0, 0, 0, 1}));
  EXPECT_TRUE(tracker.SeenAny());
}

}  // namespace
}  // namespace quorvane
