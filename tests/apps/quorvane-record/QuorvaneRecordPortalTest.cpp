// quorvane-record on a headless sway session through the screen cast portal and PipeWire (run
// by tests/support/run-with-sway.sh): the frames equal what sway shows, a still screen adds empty
// packets, and a lost stream completes the file.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/IniFile.h"
#include "app/OptionsFile.h"
#include "capture/PointerTracker.h"

#include "support/QuorvaneRecordFixture.h"

namespace quorvane::test {
namespace {

using namespace std::chrono_literals;

// Every pixel of a 32-bit screen is blue, green, red, zero of `rgb`.
bool AllPixels(const FrameCanvas& canvas, uint32_t rgb) {
  for (int32_t y = 0; y < canvas.Height(); ++y) {
    const uint8_t* row = canvas.Row(y);
    for (int32_t x = 0; x < canvas.Width(); ++x) {
      const uint8_t* p = row + x * 4;
      if (p[0] != (rgb & 0xFF) || p[1] != ((rgb >> 8) & 0xFF) || p[2] != ((rgb >> 16) & 0xFF) || p[3] != 0)
        return false;
    }
  }
  return true;
}

void SwayBackground(const std::string& colour) {
  const std::string command = "swaymsg -q output HEADLESS-1 bg '" + colour + "' solid_color";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class QuorvaneRecordPortal : public QuorvaneRecordFixture {
 protected:
  // quorvane-record with its messages on the pipe the test reads.
  std::vector<std::string> PortalCommand(std::vector<std::string> options) {
    std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"};
    for (std::string& a : Command(std::move(options))) argv.push_back(std::move(a));
    return argv;
  }
  // Everything it said, once it has ended.
  static std::string Said(ChildProcess& child) {
    std::string all;
    while (auto line = child.ReadLine(1s)) all += *line + "\n";
    return all;
  }
};

TEST_F(QuorvaneRecordPortal, FramesEqualTheScreenAndAStillScreenAddsEmptyPackets) {
  ChildProcess recorder(PortalCommand({"--backend", "portal", "--depth", "32", "--fps", "10"}));
  ASSERT_TRUE(WaitForFrames(8, &recorder)) << "no frames through the portal";
  SwayBackground("#cc3300");
  const size_t changedAfter = Frames();
  ASSERT_TRUE(WaitForFrames(changedAfter + 8, &recorder));
  recorder.Signal(SIGTERM);
  ASSERT_EQ(ExitCode(recorder.Wait(patience)), 0);

  RecordingReader reader = RecordingReader::Open(output_, StubLength);
  EXPECT_TRUE(reader.Finished());
  EXPECT_FALSE(reader.Damaged()) << reader.Note();
  EXPECT_EQ(reader.Header().Width, 1920);
  EXPECT_EQ(reader.Header().Height, 1080);
  // sway's background may still be settling in the very first frames; a few later it stands.
  constexpr size_t settled = 3;
  EXPECT_TRUE(AllPixels(reader.RebuildAt(settled), 0x336699)) << "before the change";
  EXPECT_TRUE(AllPixels(reader.RebuildAt(reader.Frames().size() - 1), 0xCC3300)) << "the last frame";
  // Until the change nothing moved.
  for (size_t frame = settled + 1; frame + 1 < changedAfter; ++frame)
    EXPECT_TRUE(reader.ReadPacket(frame).empty()) << frame;
  const std::string said = Said(recorder);
  EXPECT_NE(said.find("Wayland does not let clicks"), std::string::npos) << said;
  // The wlroots portal offers no cursor metadata: the compositor draws the pointer, and no
  // position was ever known, so every frame's lies outside the picture (the player draws none).
  EXPECT_NE(said.find("pointer mode: embedded"), std::string::npos) << said;
  // That portal's stream carries damage, so the frames above came from scans of the damaged
  // rows alone.
  EXPECT_NE(said.find("the screen cast reports damage"), std::string::npos) << said;
  for (const RecordingFrame& frame : reader.Frames()) {
    EXPECT_EQ(frame.CursorX, PointerTracker::Unknown);
    EXPECT_EQ(frame.CursorY, PointerTracker::Unknown);
  }
}

TEST_F(QuorvaneRecordPortal, ALostStreamCompletesTheFile) {
  const char* castPid = std::getenv("QUORVANE_XDPW_PID");
  ASSERT_NE(castPid, nullptr);
  ChildProcess recorder(PortalCommand({"--backend", "portal", "--fps", "10", "--no-clicks"}));
  ASSERT_TRUE(WaitForFrames(5, &recorder));
  kill(std::atoi(castPid), SIGKILL);  // the portal's backend, which feeds the stream
  EXPECT_EQ(ExitCode(recorder.Wait(patience)), 1) << "the recording stops with an error";
  const std::string said = Said(recorder);
  EXPECT_NE(said.find("screen cast"), std::string::npos) << said;
  RecordingReader reader = RecordingReader::Open(output_, StubLength);
  EXPECT_TRUE(reader.Finished());
  EXPECT_GE(reader.Frames().size(), 5u);
}

// The picture of tests/support/wayland/MovingSquareClient.c at step k.
constexpr int32_t SquareSide = 100, SquareTop = 400;
constexpr uint32_t SquareBackground = 0x204060, SquareColour = 0xE0C020;
int32_t SquareLeft(int k) { return 200 + 150 * k; }
bool IsSquarePicture(const FrameCanvas& canvas, int k) {
  for (int32_t y = 0; y < canvas.Height(); ++y) {
    const uint8_t* row = canvas.Row(y);
    for (int32_t x = 0; x < canvas.Width(); ++x) {
      const bool inside =
          x >= SquareLeft(k) && x < SquareLeft(k) + SquareSide && y >= SquareTop && y < SquareTop + SquareSide;
      const uint32_t rgb = inside ? SquareColour : SquareBackground;
      const uint8_t* p = row + x * 4;
      if (p[0] != (rgb & 0xFF) || p[1] != ((rgb >> 8) & 0xFF) || p[2] != ((rgb >> 16) & 0xFF) || p[3] != 0)
        return false;
    }
  }
  return true;
}
// The step whose picture `canvas` shows exactly, or -1.
int SquareStep(const FrameCanvas& canvas, int steps) {
  for (int k = 0; k < steps; ++k) {
    const uint8_t* p = canvas.Row(SquareTop + SquareSide / 2) + (SquareLeft(k) + SquareSide / 2) * 4;
    if (p[0] == (SquareColour & 0xFF) && p[2] == (SquareColour >> 16)) return IsSquarePicture(canvas, k) ? k : -1;
  }
  return -1;
}

// A window that fills the screen draws a square that moves right in steps: every frame equals
// one step's picture exactly, the steps come in order, and each packet holds only regions around
// the square's old and new places (the scanner's margins: 1 pixel left, 3 right, 17 rows above
// and below), or nothing while it rests.
TEST_F(QuorvaneRecordPortal, AMovingSquareGivesItsPicturesExactlyAndRegionsAroundItOnly) {
  ChildProcess recorder(PortalCommand({"--backend", "portal", "--depth", "32", "--fps", "10", "--no-clicks"}));
  ASSERT_TRUE(WaitForFrames(3, &recorder));
  constexpr int steps = 9;
  ChildProcess square({QUORVANE_SQUARE});
  ASSERT_EQ(square.ReadLine(10s), "drawn 0");
  std::this_thread::sleep_for(600ms);
  for (int k = 1; k < steps; ++k) {
    square.Write(std::to_string(k) + "\n");
    ASSERT_EQ(square.ReadLine(10s), "drawn " + std::to_string(k));
    std::this_thread::sleep_for(400ms);
  }
  std::this_thread::sleep_for(300ms);
  recorder.Signal(SIGTERM);
  ASSERT_EQ(ExitCode(recorder.Wait(patience)), 0);

  RecordingReader reader = RecordingReader::Open(output_, StubLength);
  ASSERT_TRUE(reader.Finished());
  FrameCanvas canvas = reader.NewCanvas();
  int step = -1;
  std::vector<bool> seen(steps, false);
  for (size_t frame = 0; frame < reader.Frames().size(); ++frame) {
    SCOPED_TRACE(frame);
    std::vector<RegionBlock> regions;
    reader.ApplyFrame(frame, canvas, &regions);
    const int now = SquareStep(canvas, steps);
    if (step < 0) {  // sway's background until the window shows
      step = now;
      if (step >= 0) seen[size_t(step)] = true;
      continue;
    }
    ASSERT_GE(now, step) << "a frame that is no step's picture, or a step back";
    seen[size_t(now)] = true;
    if (now == step) {
      EXPECT_TRUE(regions.empty());
    }
    for (const RegionBlock& r : regions) {
      EXPECT_GE(r.Left, SquareLeft(step) - 1);
      EXPECT_LE(r.Right, SquareLeft(now) + SquareSide + 3);
      EXPECT_GE(r.Top, SquareTop - 17);
      EXPECT_LE(r.Bottom, SquareTop + SquareSide + 17);
    }
    step = now;
  }
  for (int k = 0; k < steps; ++k) EXPECT_TRUE(seen[size_t(k)]) << "step " << k << " was never recorded";
}

// The portal's restore token goes into the options file beside the program (section Capture) and
// is offered at the next start. The wlroots portal hands the same token back when it restores a
// session from it, so an unchanged token shows that it was offered and taken. That portal sends
// a later session's first picture only once the screen changes, so the test changes it.
TEST_F(QuorvaneRecordPortal, TheRestoreTokenIsKeptAndOfferedAtTheNextStart) {
  // A copy of its own, so that its options file lands in this test's folder.
  const std::string program = dir_ / "quorvane-record";
  std::filesystem::copy_file(recordPath, program);
  const OptionsFile options(dir_ / "quorvane-record.ini");
  std::ofstream(dir_ / "quorvane-record.ini") << "[Option]\nFrame=3\n";
  auto record = [&](const std::string& name, const std::string& background) {
    std::vector<std::string> argv{
        "/bin/sh", "-c",       "exec \"$0\" \"$@\" 2>&1", program, "--fps", "10", "--no-clicks", "--stub",
        stub_,     dir_ / name};
    ChildProcess recorder(argv);
    output_ = dir_ / name;
    std::this_thread::sleep_for(1s);
    SwayBackground(background);
    EXPECT_TRUE(WaitForFrames(3, &recorder)) << name;
    recorder.Signal(SIGTERM);
    EXPECT_EQ(ExitCode(recorder.Wait(patience)), 0) << name;
    return Said(recorder);
  };
  const std::string first = record("first.exe", "#123456");
  const std::string token = options.ReadCapture().RestoreToken;
  ASSERT_FALSE(token.empty()) << first;
  EXPECT_NE(first.find("restore token is kept in"), std::string::npos) << first;
  const std::string second = record("second.exe", "#654321");
  EXPECT_EQ(options.ReadCapture().RestoreToken, token) << second;
  EXPECT_EQ(second.find("restore token"), std::string::npos) << second;
  // The rest of the file is as it was.
  IniFile ini(dir_ / "quorvane-record.ini");
  ini.Load();
  EXPECT_EQ(ini.ReadInteger("Option", "Frame", 0), 3);
}

}  // namespace
}  // namespace quorvane::test
