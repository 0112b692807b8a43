// quorvane-record on a headless GNOME session (mutter) through the screen cast portal and
// PipeWire, run by tests/support/run-with-mutter.sh. That script grants the one monitor under the
// restore token QUORVANE_RESTORE_TOKEN, so no dialog asks; one test answers the real dialog. A fullscreen window fills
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
  static void Key(ChildProcess& keyboard, const std::string& keysym) {
    keyboard.Write("key " + keysym + "\n");
    ASSERT_EQ(keyboard.ReadLine(10s), "done");
  }
  // The portal's dialog as the accessibility bus shows it (tests/support/wayland/PortalDialogAtspi.cpp).
  static std::string DialogState(ChildProcess& dialog) {
    dialog.Write("state\n");
    return dialog.ReadLine(10s).value_or("no answer");
  }
  // Its widgets, one a line (for a failure's message).
  static std::string DialogTree(ChildProcess& dialog) {
    dialog.Write("tree\n");
    std::string tree;
    while (auto line = dialog.ReadLine(10s)) {
      if (*line == "end") break;
      tree += *line + "\n";
    }
    return tree;
  }
  // Whether the window has the focus.
  static bool Active(ChildProcess& window) {
    window.Write("active?\n");
    return window.ReadLine(10s) == "active 1";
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
  // The change is waited for before the pointer moves. Mutter 43 queues the changed picture and,
  // a fraction of a millisecond later, the move's cursor-only buffer; in about 1 run in 5 PipeWire
  // then hands over only the cursor-only one, and the picture stays old until the next change.
  ASSERT_TRUE(WaitForColour(0xCC3300, recorder)) << Said(recorder);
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

// The dialog answered with keys through mutter's remote desktop: the monitor picked on the
// dialog's screen page (it offers windows too), Share, and "Remember this selection" left on.
// Each key is the one the dialog's state calls for (read through the accessibility bus), so a
// key that comes before the dialog takes it, or is lost, is typed again, and Return is pressed
// only on Share once a monitor is selected. The token kept then serves the next start without a
// dialog.
TEST_F(QuorvaneRecordGnome, TheDialogAnsweredWithKeysGivesATokenThatServesAgain) {
  options_.WriteRestoreToken("");  // an options file beside the program, with no token
  ChildProcess window({QUORVANE_SQUARE});
  ASSERT_EQ(window.ReadLine(10s), "drawn 0");
  Fill(window, "336699");
  ChildProcess keyboard({QUORVANE_MUTTER_POINTER});
  ASSERT_EQ(keyboard.ReadLine(10s), "ready");
  // mutter drops a new virtual keyboard's first key.
  Key(keyboard, "ffe1");  // Shift
  ChildProcess dialog({QUORVANE_PORTAL_DIALOG});
  ASSERT_EQ(dialog.ReadLine(10s), "ready");
  const std::string none = "page none rows 0 selected 0 share 0 focus none";
  ASSERT_EQ(DialogState(dialog), none);
  ASSERT_TRUE(Active(window));

  ChildProcess recorder = Record("first.exe");
  const auto end = std::chrono::steady_clock::now() + patience;
  std::string state;
  const auto has = [&](const char* part) { return state.find(part) != std::string::npos; };
  // The monitors' list: the dialog's screen page, or its only list where it offers monitors alone.
  const auto screenShows = [&] { return state.rfind("page screen ", 0) == 0 || state.rfind("page only ", 0) == 0; };
  // Once the dialog has the keyboard (it took the focus from the window) and its list is filled,
  // a key typed reaches it; each is typed once its last one shows.
  auto waitFor = [&](auto ready, const char* what) {
    for (;;) {
      state = DialogState(dialog);
      if (ready()) return true;
      if (std::chrono::steady_clock::now() > end || recorder.Wait(0ms)) {
        ADD_FAILURE() << what << "; the dialog: " << state << "\n" << DialogTree(dialog) << Said(recorder);
        return false;
      }
      std::this_thread::sleep_for(50ms);
    }
  };
  ASSERT_TRUE(waitFor([&] { return !Active(window); }, "no dialog took the focus"));
  ASSERT_TRUE(
      waitFor([&] { return state.rfind("page none ", 0) != 0 && !has(" focus none"); }, "the dialog shows no page"));
  // Tab moves the focus round the dialog; space on the screen's tab brings up the screen page
  // where another shows, and on an unselected row of the monitors selects it; Return presses
  // Share once a monitor is selected. Nothing else is typed, so no key can cancel or pick a window.
  for (;;) {
    if (screenShows() && has(" rows 0 ")) {
      ASSERT_TRUE(waitFor([&] { return !screenShows() || !has(" rows 0 "); }, "the monitors' list stays empty"));
      continue;
    }
    const bool onShare = screenShows() && !has(" selected 0 ") && has(" share 1 focus share ");
    const bool onRow = screenShows() && has(" selected 0 share 0 focus row ");
    const bool onScreenTab = !screenShows() && has(" focus tab-screen ");
    Key(keyboard, onShare ? "ff0d" : onRow || onScreenTab ? "0020" : "ff09");
    const std::string before = state;
    if (onShare) {
      ASSERT_TRUE(waitFor([&] { return state == none; }, "the dialog stays after Share"));
      break;
    }
    ASSERT_TRUE(waitFor([&] { return state != before; }, "a key was not taken"));
  }
  ASSERT_TRUE(WaitForFrames(3, &recorder)) << Said(recorder);
  Fill(window, "CC3300");
  EXPECT_TRUE(WaitForColour(0xCC3300, recorder));
  recorder.Signal(SIGTERM);
  ASSERT_EQ(ExitCode(recorder.Wait(patience)), 0);
  const std::string said = Said(recorder);
  EXPECT_NE(said.find("restore token is kept"), std::string::npos) << said;
  const std::string token = options_.ReadCapture().RestoreToken;
  ASSERT_FALSE(token.empty());
  EXPECT_NE(token, token_) << "a token of its own, not the one run-with-mutter.sh seeded";

  ChildProcess again = Record("second.exe");
  ASSERT_TRUE(WaitForFrames(3, &again)) << Said(again);
  EXPECT_TRUE(Active(window)) << "a dialog took the focus";
  EXPECT_EQ(DialogState(dialog), none) << "a dialog asked again";
  again.Signal(SIGTERM);
  ASSERT_EQ(ExitCode(again.Wait(patience)), 0);
  const std::string saidAgain = Said(again);
  EXPECT_EQ(saidAgain.find("restore token"), std::string::npos) << saidAgain;
  EXPECT_EQ(options_.ReadCapture().RestoreToken, token);
}

}  // namespace
}  // namespace quorvane::test
