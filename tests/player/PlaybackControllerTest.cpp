/*
 * Checks the playback clock and its keys without waiting: every call is given the current time in
 * milliseconds, so a test simply names the moments it wants. Start ties a moment to a position,
 * keys shift or freeze that relation, and PositionMs, FrameAt and AtEnd read it back.
 */
#include "player/PlaybackController.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// 100 frames of 100 ms: ten seconds.
class Clock : public ::testing::Test {
 protected:
  PlaybackController c{PlaybackSchedule(100, 100.0)};
};

TEST_F(Clock, RunsFromItsStartAndStopsAtTheEnd) {
  c.Start(1000);
  EXPECT_EQ(c.PositionMs(1000), 0);
  EXPECT_EQ(c.PositionMs(3500), 2500);
  EXPECT_EQ(c.FrameAt(3500), 25u);
  EXPECT_FALSE(c.AtEnd(10999));
  EXPECT_EQ(c.PositionMs(60000), 10000);
  EXPECT_TRUE(c.AtEnd(11000));
  // Position 10000 would be frame 100, one past the last, so the frame stays at 99.
  EXPECT_EQ(c.FrameAt(60000), 99u);
}

TEST_F(Clock, SpacePausesAndResumesWhereItStopped) {
  c.Start(0);
  const uint64_t g = c.Generation();
  EXPECT_TRUE(c.HandleKey(PlaybackKey::Space, 2000));
  EXPECT_TRUE(c.Paused());
  EXPECT_EQ(c.PositionMs(9000), 2000);
  c.HandleKey(PlaybackKey::Space, 9000);
  EXPECT_FALSE(c.Paused());
  EXPECT_EQ(c.PositionMs(9500), 2500);
  EXPECT_EQ(c.Generation(), g + 2);  // the sound resyncs at each
}

TEST_F(Clock, ArrowsJumpFiveSecondsWithinTheRecording) {
  c.Start(0);
  c.HandleKey(PlaybackKey::Right, 1000);
  EXPECT_EQ(c.PositionMs(1000), 6000);
  // 6000 + 5000 is cut to the recording's length.
  c.HandleKey(PlaybackKey::Right, 1000);
  EXPECT_EQ(c.PositionMs(1000), 10000);
  c.HandleKey(PlaybackKey::Left, 1000);
  EXPECT_EQ(c.PositionMs(1000), 5000);
  c.HandleKey(PlaybackKey::Left, 1000);
  c.HandleKey(PlaybackKey::Left, 1000);
  EXPECT_EQ(c.PositionMs(1000), 0);
}

TEST_F(Clock, HomeRestartsAndAJumpWhilePausedStaysPaused) {
  // Starts paused at position 4000.
  c.Start(0, 4000, true);
  EXPECT_EQ(c.PositionMs(99999), 4000);
  c.HandleKey(PlaybackKey::Right, 100);
  EXPECT_TRUE(c.Paused());
  // 4000 + 5000 = 9000 ms, frame 90, and the clock stays still.
  EXPECT_EQ(c.FrameAt(5000), 90u);
  c.HandleKey(PlaybackKey::Home, 200);
  EXPECT_EQ(c.PositionMs(300), 0);
}

TEST_F(Clock, SpaceAtTheEndPlaysAgain) {
  c.Start(0);
  c.HandleKey(PlaybackKey::Space, 20000);  // pause at the end
  // Nothing is left to play at 10000, so resuming starts over from 0.
  c.HandleKey(PlaybackKey::Space, 21000);
  EXPECT_EQ(c.PositionMs(21500), 500);
}

TEST_F(Clock, EscapeAndQQuitOtherKeysDoNothing) {
  c.Start(0);
  // False tells the caller to quit.
  EXPECT_FALSE(c.HandleKey(PlaybackKey::Escape, 0));
  EXPECT_FALSE(c.HandleKey(PlaybackKey::Q, 0));
  EXPECT_TRUE(c.HandleKey(PlaybackKey::Other, 0));
  EXPECT_FALSE(c.StatusShown());
  c.HandleKey(PlaybackKey::S, 0);
  EXPECT_TRUE(c.StatusShown());
  EXPECT_EQ(c.PositionMs(700), 700);
}

}  // namespace
}  // namespace quorvane
