// The player's window on a real X server (the private Xvfb of the test runner): what it shows,
// taken with the server's own screenshot, against the screen the reader rebuilds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "format/RecordingBuilder.h"
#include "format/RecordingReader.h"
#include "player/GsmTone.h"
#include "player/PlayerProcess.h"
#include "player/PlayerWindowChecks.h"
#include "player/PointerShape.h"
#include "player/RgbConverter.h"
#include "player/ToneRecording.h"
#include "player/XwdScreenshot.h"
#include "recorder/Recorder.h"
#include "support/FakeScreen.h"
#include "support/FakeTickClock.h"
#include "support/TempDir.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using test::TempDir;
using testing::Bytes;
using testing::FindWindow;
using testing::Geometry;
using testing::Overlay;
using testing::RecordingBuilder;
using testing::RunCommand;
using testing::WaitForPicture;
using testing::WriteFile;

const std::string Player = QUORVANE_PLAYER;

// The rebuilt screen at `frame` with the arrow where that frame's record puts the pointer.
std::vector<uint32_t> Expected(const RecordingReader& r, size_t frame) {
  const RgbConverter conv(r.BitsPerPixel(), r.ColourTable());
  std::vector<uint32_t> image = conv.Convert(r.RebuildAt(frame));
  const RecordingFrame& f = r.Frames()[frame];
  Overlay(image, r.Header().Width, r.Header().Height, PointerShape::Arrow(), f.CursorX, f.CursorY);
  return image;
}

// A known scene: a full screen, then blocks (one at the right edge), the pointer moving.
RecordingBuilder Scene(int32_t bits) {
  RecordingBuilder rec(333, 201, bits);
  rec.AddFrame(rec.PaintRegion({0, 0, 333, 201}, 11), 10, 10);
  rec.AddFrame(rec.PaintRegion({64, 40, 333, 90}, 12), 40, 30);
  rec.AddFrame(rec.PaintRegion({32, 150, 96, 201}, 13), 120, 70);
  rec.AddFrame({}, 150, 77);
  return rec;
}

class PlayerWindowAtDepth : public ::testing::TestWithParam<int32_t> {};

TEST_P(PlayerWindowAtDepth, ShowsTheRebuiltScreenWithThePointerAt1To1) {
  TempDir dir;
  RecordingBuilder rec = Scene(GetParam());
  rec.stub = testing::ReadFile("/bin/true");
  WriteFile(dir / "scene.rec", rec.Finished(400));
  const RecordingReader r = RecordingReader::Open(dir / "scene.rec");
  testing::BackgroundProcess player({Player, dir / "scene.rec"});
  const Geometry g = FindWindow(player);
  ASSERT_EQ(g.width, 333);
  ASSERT_EQ(g.height, 201);
  // The last frame stays on screen once the recording has played.
  EXPECT_EQ(WaitForPicture(g, Expected(r, 3), 333, 201), 0u);
  EXPECT_TRUE(player.Running());
}

INSTANTIATE_TEST_SUITE_P(Depths, PlayerWindowAtDepth, ::testing::Values(4, 16, 32));

// Twenty frames of 500 ms, each a screen of its own colour and its own pointer position.
Bytes TwentyScreens(RecordingBuilder& rec, uint8_t clickAt1 = 0) {
  for (int i = 0; i < 20; ++i) {
    Bytes rows(static_cast<size_t>(rec.header.ImageSize));
    for (size_t p = 0; p < rows.size(); p += 4)
      rows[p] = static_cast<uint8_t>(10 * i), rows[p + 1] = 200, rows[p + 2] = static_cast<uint8_t>(255 - 10 * i);
    rec.AddFrame(rec.Region({0, 0, rec.header.Width, rec.header.Height}, rows), 20 + 5 * i, 30 + 3 * i,
                 i == 1 ? clickAt1 : 0);
  }
  rec.stub = testing::ReadFile("/bin/true");
  return rec.Finished(10000);
}

TEST(PlayerWindow, StartsPausedAndJumpsFiveSecondsOnRight) {
  TempDir dir;
  RecordingBuilder rec(160, 120, 32);
  WriteFile(dir / "steps.rec", TwentyScreens(rec));
  const RecordingReader r = RecordingReader::Open(dir / "steps.rec");
  testing::BackgroundProcess player({Player, "--paused", "--start", "1000", dir / "steps.rec"});
  const Geometry g = FindWindow(player);
  EXPECT_EQ(WaitForPicture(g, Expected(r, 2), 160, 120), 0u);
  RunCommand("xdotool windowfocus --sync " + g.id);
  RunCommand("xdotool key Right");
  EXPECT_EQ(WaitForPicture(g, Expected(r, 12), 160, 120), 0u);  // 1 s + 5 s: frame 12, still paused
  RunCommand("xdotool key Left Left");
  EXPECT_EQ(WaitForPicture(g, Expected(r, 0), 160, 120), 0u);
  RunCommand("xdotool key Escape");
  EXPECT_EQ(player.WaitExit(60s), 0);
}

TEST(PlayerWindow, MarksARightClickWithARing) {
  TempDir dir;
  RecordingBuilder rec(160, 120, 32);
  WriteFile(dir / "click.rec", TwentyScreens(rec, 2));
  const RecordingReader r = RecordingReader::Open(dir / "click.rec");
  testing::BackgroundProcess player({Player, "--paused", "--start", "600", dir / "click.rec"});
  const Geometry g = FindWindow(player);
  std::vector<uint32_t> expected = Expected(r, 1);
  const RecordingFrame& f = r.Frames()[1];
  std::vector<uint32_t> withRing = RgbConverter(32, {}).Convert(r.RebuildAt(1));
  Overlay(withRing, 160, 120, PointerShape::ClickRing(2), f.CursorX, f.CursorY);
  Overlay(withRing, 160, 120, PointerShape::Arrow(), f.CursorX, f.CursorY);
  EXPECT_EQ(WaitForPicture(g, withRing, 160, 120), 0u);
  RunCommand("xdotool windowfocus --sync " + g.id);
  RunCommand("xdotool key q");
  EXPECT_EQ(player.WaitExit(60s), 0);
}

TEST(PlayerWindow, ARecordingLargerThanTheScreenIsScaledDownKeepingItsShape) {
  TempDir dir;
  RecordingBuilder rec(2000, 1000, 8);
  rec.AddFrame(rec.PaintRegion({0, 0, 2000, 1000}, 4), 1000, 500);
  rec.stub = testing::ReadFile("/bin/true");
  WriteFile(dir / "big.rec", rec.Finished(100));
  testing::BackgroundProcess player({Player, dir / "big.rec"});
  const Geometry g = FindWindow(player);
  testing::Screenshot shot;
  std::string why;
  ASSERT_TRUE(testing::TakeScreenshot(shot, why)) << why;
  EXPECT_LE(g.width, shot.Width);
  EXPECT_LE(g.height, shot.Height);
  EXPECT_NEAR(static_cast<double>(g.width) / g.height, 2.0, 0.02);
}

TEST(PlayerWindow, ARecordingPlaysItselfAndACutOneStaysOnItsLastFrame) {
  TempDir dir;
  RecordingBuilder rec = Scene(8);
  rec.stub = testing::ReadFile(Player);
  Bytes file = rec.Finished(400);
  file.resize(file.size() - 2);  // cut inside the last record
  WriteFile(dir / "SCR_cut.exe", file);
  std::filesystem::permissions(dir / "SCR_cut.exe", std::filesystem::perms::owner_all);
  const RecordingReader r = RecordingReader::Open(dir / "SCR_cut.exe");
  ASSERT_EQ(r.Frames().size(), 3u);
  testing::BackgroundProcess player({dir / "SCR_cut.exe"});
  const Geometry g = FindWindow(player);
  EXPECT_EQ(WaitForPicture(g, Expected(r, 2), 333, 201), 0u);
  EXPECT_TRUE(player.Running());
}

// The whole way: the recorder records a scripted screen with HeadFile.hdf as its stub, and the
// recording it writes, run as a program, shows that screen with the pointer where it was.
class RecordedScene : public ::testing::TestWithParam<int32_t> {};

TEST_P(RecordedScene, PlaysItselfShowingTheRecordedScreen) {
  const int32_t bits = GetParam();
  TempDir dir;
  test::FakeScreen screen(300, 180);
  test::FakeTickClock clock(1000);
  RecorderListener host;
  Recorder recorder(screen, clock, host);
  recorder.Settings().BitsPerPixel = bits;
  recorder.Settings().StubPath = Player;
  recorder.Settings().FrameIntervalMs = 100;
  screen.Fill(0x204060);
  screen.FillRect(20, 30, 100, 50, 0xF0C010);
  screen.SetCursor(50, 60);
  const std::string path = dir / "SCR_20261215_203000.exe";
  ASSERT_EQ(recorder.Start(path), Recorder::StartResult::Started);
  for (int tick = 0; tick < 30; ++tick) {
    if (tick == 5) {
      screen.FillRect(150, 100, 80, 40, 0x10E040);
      screen.SetCursor(200, 120);
    }
    clock.Advance(100);
    recorder.Tick();
  }
  recorder.Stop();

  const RecordingReader r = RecordingReader::Open(path);
  ASSERT_EQ(r.Frames().size(), 30u);
  EXPECT_EQ(r.StubLength(), static_cast<int64_t>(testing::ReadFile(Player).size()));
  // What the screen showed, in the recording's format, through the recording's colour table.
  const Bytes image = screen.Image(bits);
  FrameCanvas shown(300, 180, bits);
  Bytes packet(RegionBlock::HeadSize);
  RegionBlock{0, 0, 300, 180}.Encode(packet.data());
  testing::Append(packet, image);
  shown.ApplyPacket(packet.data(), packet.size());
  ASSERT_EQ(r.RebuildAt(29).Pixels(), shown.Pixels());
  std::vector<uint32_t> expected = RgbConverter(bits, r.ColourTable()).Convert(shown);
  Overlay(expected, 300, 180, PointerShape::Arrow(), 200, 120);

  testing::BackgroundProcess player({path});
  const Geometry g = FindWindow(player);
  ASSERT_EQ(g.width, 300);
  EXPECT_EQ(WaitForPicture(g, expected, 300, 180), 0u);
}

INSTANTIATE_TEST_SUITE_P(Depths, RecordedScene, ::testing::Values(8, 32));

// With a sound server there (the run under tests/support/run-with-pulse.sh), a recording with
// sound opens a playing stream named after the recording while it plays.
TEST(PlayerSound, PlaysTheRecordingsSoundThroughTheSoundServer) {
  if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "no private PulseAudio server";
  TempDir dir;
  RecordingBuilder rec = testing::ToneRecording();
  rec.stub = testing::ReadFile(Player);
  WriteFile(dir / "SCR_sound.exe", rec.Finished(testing::ToneRecordingMs));
  std::filesystem::permissions(dir / "SCR_sound.exe", std::filesystem::perms::owner_all);
  testing::BackgroundProcess player({dir / "SCR_sound.exe"});
  bool playing = false;
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (!playing && std::chrono::steady_clock::now() < end && player.Running()) {
    const std::string inputs = RunCommand("pactl list sink-inputs").output;
    playing = inputs.find("application.name = \"SCR_sound.exe\"") != std::string::npos;
    if (!playing) std::this_thread::sleep_for(200ms);
  }
  EXPECT_TRUE(playing) << RunCommand("pactl list sink-inputs").output;
}

}  // namespace
}  // namespace quorvane
