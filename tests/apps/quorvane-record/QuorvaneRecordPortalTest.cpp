// quorvane-record on a headless sway session through the screen cast portal and PipeWire (run
// by tests/support/run-with-sway.sh): the frames equal what sway shows, a still screen adds empty
// packets, and a lost stream completes the file.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <string>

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
  EXPECT_NE(said.find("pointer"), std::string::npos) << "where the pointer comes from: " << said;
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

}  // namespace
}  // namespace quorvane::test
