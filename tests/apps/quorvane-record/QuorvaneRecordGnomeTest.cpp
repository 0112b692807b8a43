// quorvane-record on a headless GNOME session (mutter) through the screen cast portal and
// PipeWire, run by tests/support/run-with-mutter.sh. That script grants the one monitor under the
// restore token QUORVANE_RESTORE_TOKEN, so no dialog asks. A fullscreen window fills
// the screen with known colours; the pointer moves through mutter's remote desktop interface, and the cursor metadata
// (a bitmap larger than other desktops') gives its positions.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/OptionsFile.h"
#include "capture/PointerTracker.h"

#include "support/QuorvaneRecordFixture.h"

namespace quorvane::test {
namespace {

using namespace std::chrono_literals;

class QuorvaneRecordGnome : public QuorvaneRecordFixture {
 protected:
  void SetUp() override {
    QuorvaneRecordFixture::SetUp();
    const char* token = std::getenv("QUORVANE_RESTORE_TOKEN");
    ASSERT_NE(token, nullptr) << "run by run-with-mutter.sh";
    token_ = token;
    // A copy of its own, so that its options file lands in this test's folder.
    program_ = dir_ / "quorvane-record";
    std::filesystem::copy_file(recordPath, program_);
  }

  ChildProcess Record(const std::string& name) {
    output_ = dir_ / name;
    return ChildProcess({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", program_, "--depth", "32", "--fps", "10",
                         "--no-clicks", "--stub", stub_, output_});
  }
  static std::string Said(ChildProcess& child) {
    std::string all;
    while (auto line = child.ReadLine(1s)) all += *line + "\n";
    return all;
  }
  static void Fill(ChildProcess& window, const std::string& rrggbb) {
    window.Write("fill " + rrggbb + "\n");
    ASSERT_EQ(window.ReadLine(10s), "drawn fill");
  }
  static void Move(ChildProcess& pointer, int dx, int dy) {
    pointer.Write("move " + std::to_string(dx) + " " + std::to_string(dy) + "\n");
    ASSERT_EQ(pointer.ReadLine(10s), "done");
  }
  // Waits for a frame that records the pointer at x, y.
  bool WaitForPointer(int32_t x, int32_t y, ChildProcess& recorder) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < end && !recorder.Wait(0ms)) {
      try {
        const RecordingReader reader = RecordingReader::Open(output_, StubLength);
        for (const RecordingFrame& f : reader.Frames())
          if (f.CursorX == x && f.CursorY == y) return true;
      } catch (const std::exception&) {
      }
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  // Waits for a frame whose whole picture is `rgb`.
  bool WaitForColour(uint32_t rgb, ChildProcess& recorder) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < end && !recorder.Wait(0ms)) {
      try {
        const RecordingReader reader = RecordingReader::Open(output_, StubLength);
        if (!reader.Frames().empty() && AllPixels(reader.RebuildAt(reader.Frames().size() - 1), rgb)) return true;
      } catch (const std::exception&) {
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  std::string token_;
  std::string program_;
  const OptionsFile options_{dir_ / "quorvane-record.ini"};
};

// The granted monitor is recorded exactly before and after the window changes colour, a still
// screen adds empty packets (mutter sends frames only when something changes), the pointer's
// positions follow its moves, and the token is taken again without a dialog at the next start.
TEST_F(QuorvaneRecordGnome, TheGrantedScreenIsRecordedExactlyWithThePointerAndTheTokenServesAgain) {
  options_.WriteRestoreToken(token_);
  ChildProcess window({QUORVANE_SQUARE});
  ASSERT_EQ(window.ReadLine(10s), "drawn 0");
  Fill(window, "336699");
  ChildProcess pointer({QUORVANE_MUTTER_POINTER});
  ASSERT_EQ(pointer.ReadLine(10s), "ready");
  Move(pointer, -5000, -5000);  // held at the top-left corner

  ChildProcess recorder = Record("first.exe");
  ASSERT_TRUE(WaitForFrames(5, &recorder)) << Said(recorder);
  Move(pointer, 300, 200);
  ASSERT_TRUE(WaitForPointer(300, 200, recorder)) << Said(recorder);
  Fill(window, "CC3300");
  Move(pointer, 100, 50);
  ASSERT_TRUE(WaitForPointer(400, 250, recorder)) << Said(recorder);
  ASSERT_TRUE(WaitForFrames(Frames() + 5, &recorder));
  recorder.Signal(SIGTERM);
  ASSERT_EQ(ExitCode(recorder.Wait(patience)), 0);
  const std::string said = Said(recorder);
  EXPECT_NE(said.find("pointer mode: metadata"), std::string::npos) << said;

  RecordingReader reader = RecordingReader::Open(output_, StubLength);
  EXPECT_TRUE(reader.Finished());
  EXPECT_FALSE(reader.Damaged()) << reader.Note();
  ASSERT_EQ(reader.Header().Width, 1920);
  ASSERT_EQ(reader.Header().Height, 1080);
  // Every picture is one of the two colours exactly, the first before the second; once the
  // second stands, the screen is still and its packets are empty.
  FrameCanvas canvas = reader.NewCanvas();
  int stage = 0;  // 0 before the first colour, 1 the first, 2 the second
  size_t stillFrames = 0;
  const size_t last = reader.Frames().size() - 1;
  bool atFirst = false;
  for (size_t frame = 0; frame <= last; ++frame) {
    SCOPED_TRACE(frame);
    std::vector<RegionBlock> regions;
    reader.ApplyFrame(frame, canvas, &regions);
    if (stage < 2 && AllPixels(canvas, 0xCC3300)) {
      ASSERT_EQ(stage, 1) << "the second colour before the first";
      stage = 2;
      continue;
    }
    if (stage == 2) {
      EXPECT_TRUE(regions.empty()) << "a still screen";
      ++stillFrames;
    } else if (AllPixels(canvas, 0x336699)) {
      if (stage == 1) {
        EXPECT_TRUE(regions.empty()) << "a still screen";
      }
      stage = 1;
    } else {
      ASSERT_EQ(stage, 0) << "a picture of neither colour";
    }
    // The pointer: once at 300,200, only there until the move to 400,250.
    const RecordingFrame& f = reader.Frames()[frame];
    if (f.CursorX == 300 && f.CursorY == 200) atFirst = true;
    if (atFirst && !(f.CursorX == 400 && f.CursorY == 250)) {
      EXPECT_EQ(f.CursorX, 300);
      EXPECT_EQ(f.CursorY, 200);
    }
  }
  EXPECT_EQ(stage, 2) << "the second colour was never recorded";
  EXPECT_GE(stillFrames, 5u);
  EXPECT_TRUE(atFirst);
  EXPECT_EQ(reader.Frames()[last].CursorX, 400);
  EXPECT_EQ(reader.Frames()[last].CursorY, 250);

  // The next start offers the same token and the portal restores the grant from it: no dialog
  // and the same token back.
  EXPECT_EQ(options_.ReadCapture().RestoreToken, token_);
  ChildProcess again = Record("second.exe");
  ASSERT_TRUE(WaitForFrames(2, &again)) << Said(again);
  Fill(window, "654321");
  EXPECT_TRUE(WaitForColour(0x654321, again));
  again.Signal(SIGTERM);
  ASSERT_EQ(ExitCode(again.Wait(patience)), 0);
  const std::string saidAgain = Said(again);
  EXPECT_EQ(saidAgain.find("restore token"), std::string::npos) << saidAgain;
  EXPECT_EQ(options_.ReadCapture().RestoreToken, token_);
}

}  // namespace
}  // namespace quorvane::test
