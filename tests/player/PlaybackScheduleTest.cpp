/*
 * Checks how long a frame lasts and which frame is due at a moment. One test hands a file's
 * figures to PlaybackSchedule::For, the other queries a schedule built directly.
 */
#include "player/PlaybackSchedule.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvane {
namespace {

TEST(PlaybackSchedule, PacesEachKindOfFile) {
  struct Case {
    const char* name;
    size_t frames;
    bool finished;
    int32_t frameCount, durationMs;
    int64_t audioMs;
    double frameMs;
  };
  // A finished file gets 5000 / 50 = 100 ms a frame, even when cut to 20 frames. An unfinished one
  // spreads its sound, 8000 / 40 = 200 ms, and its 1024 goes unused.
  const Case cases[] = {
      {"finished", 50, true, 50, 5000, 0, 100.0},
      {"finished with sound: the header rules", 50, true, 50, 5000, 4400, 100.0},
      {"finished but cut: the header's rate", 20, true, 50, 5000, 0, 100.0},
      {"unfinished with sound", 40, false, 0, 1024, 8000, 200.0},
      {"unfinished silent", 40, false, 0, 1024, 0, 1000.0 / 6},
      {"finished with no time", 5, true, 5, 0, 0, 1000.0 / 6},
  };
  for (const Case& c : cases) {
    const PlaybackSchedule s = PlaybackSchedule::For(c.frames, c.finished, c.frameCount, c.durationMs, c.audioMs);
    EXPECT_DOUBLE_EQ(s.FrameMs(), c.frameMs) << c.name;
    EXPECT_EQ(s.TotalMs(), std::llround(c.frameMs * static_cast<double>(c.frames))) << c.name;
  }
}

TEST(PlaybackSchedule, FindsTheFrameDueAtATime) {
  const PlaybackSchedule s(6, 1000.0 / 6);  // frames at 0, 167, 333, 500, 667, 833
  struct Case {
    int64_t ms;
    size_t frame;
  };
  for (const Case c : {Case{-50, 0}, Case{0, 0}, Case{166, 0}, Case{167, 1}, Case{333, 2}, Case{499, 2}, Case{500, 3},
                       Case{833, 5}, Case{5000, 5}, Case{INT64_MAX / 2, 5}})
    EXPECT_EQ(s.FrameAt(c.ms), c.frame) << c.ms;
  // Frame 2 starts at 333, yet 333 / 166.67 is just under 2, so plain truncating division would
  // give frame 1.
  for (size_t f = 0; f < 6; ++f) EXPECT_EQ(s.FrameAt(s.FrameTimeMs(f)), f);
  EXPECT_EQ(PlaybackSchedule(0, 100).FrameAt(300), 0u);
}

}  // namespace
}  // namespace quorvane
