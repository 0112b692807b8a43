/*
 * Sends button, tray, drag and exit commands to a bar built on the fake views, then compares the
 * recorder's state, what the view shows and the files left in dir. Recordings are really written,
 * so several tests reopen one with RecordingReader or compare its bytes. Failure tests spoil one
 * thing at a time, such as the stub, the folder, the output file or the screen grab, and check
 * that the bar ends Idle with a single box. Reach brings an idle bar to the state a test needs.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "BarFixture.h"
#include "recorder/RecordingReader.h"
#include "ui/IniFile.h"

namespace quorvane::test {
namespace {

enum class Command { Start, Pause, Stop };

class BarTest : public BarFixture {
 protected:
  // Expects an idle bar. Clearing CheckBox2 keeps the start from moving the bar into the tray, so
  // tests begin with no icon there. A failed ASSERT leaves only this helper, and the calling test
  // goes on.
  void Reach(RecorderState state) {
    if (state == RecorderState::Idle) return;
    StartWith([](FakeSetView& d) { d.checked[size_t(SetCheckBox::CheckBox2)] = false; });
    ASSERT_EQ(State(), RecorderState::Recording);
    if (state == RecorderState::Paused) bar->SpeedButton2Click();
    ASSERT_EQ(State(), state);
  }
  void Run(Command c) {
    switch (c) {
      case Command::Start: bar->SpeedButton1Click(); break;
      case Command::Pause: bar->SpeedButton2Click(); break;
      case Command::Stop: bar->SpeedButton3Click(); break;
    }
  }
};

TEST_F(BarTest, CommandsActByState) {
  struct Row {
    RecorderState from;
    Command command;
    RecorderState to;
    bool dialogShown;
  };
  const Row rows[] = {
      {RecorderState::Idle, Command::Start, RecorderState::Idle, true},  // dialog cancelled
      {RecorderState::Idle, Command::Pause, RecorderState::Idle, false},
      {RecorderState::Idle, Command::Stop, RecorderState::Idle, false},
      {RecorderState::Recording, Command::Start, RecorderState::Recording, false},
      {RecorderState::Recording, Command::Pause, RecorderState::Paused, false},
      {RecorderState::Recording, Command::Stop, RecorderState::Idle, false},
      {RecorderState::Paused, Command::Start, RecorderState::Recording, false},
      {RecorderState::Paused, Command::Pause, RecorderState::Paused, false},
      {RecorderState::Paused, Command::Stop, RecorderState::Idle, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "from " << int(row.from) << " command " << int(row.command));
    CreateBar();
    Reach(row.from);
    // Setup from Reach must not leak into the command: without a hook the fake dialog cancels, and
    // with lastDialog cleared a non-null pointer can only come from this command.
    view->prepareDialog = nullptr;
    view->lastDialog = nullptr;
    Run(row.command);
    EXPECT_EQ(State(), row.to);
    EXPECT_EQ(view->lastDialog != nullptr, row.dialogShown);
    // The timer stays enabled while paused; only Idle turns it off.
    EXPECT_EQ(view->timer, row.to != RecorderState::Idle);
    EXPECT_EQ(bar->TrayIcon(), row.to) << "the tray record follows the state";
    // The message is evaluated only on failure, when there is a box, so boxes[0] is not read from
    // an empty vector.
    EXPECT_TRUE(view->boxes.empty()) << view->boxes[0].text;
    bar->SpeedButton3Click();
  }
}

TEST_F(BarTest, PopupEnablingFollowsTheState) {
  struct Row {
    RecorderState state;
    bool start, pause, stop;
  };
  // A paused recording offers Start, which resumes it, and Stop, but not Pause.
  const Row rows[] = {{RecorderState::Idle, true, false, false},
                      {RecorderState::Recording, false, true, true},
                      {RecorderState::Paused, true, false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.state));
    CreateBar();
    Reach(row.state);
    bar->TrayCallback(TFrmMain::TrayRightButtonUp);
    EXPECT_EQ(view->popups, 1);
    EXPECT_EQ(view->menuEnabled[MenuItem::N2], row.start);
    EXPECT_EQ(view->menuEnabled[MenuItem::N4], row.pause);
    EXPECT_EQ(view->menuEnabled[MenuItem::N3], row.stop);
    // Looking up an item that was not set creates it as false, so true here proves that the popup
    // handler enabled it.
    EXPECT_TRUE(view->menuEnabled[MenuItem::About1]);
    EXPECT_TRUE(view->menuEnabled[MenuItem::Exit1]);
    bar->SpeedButton3Click();
  }
}

TEST_F(BarTest, StartsAtTheDesignedPlaceWithStopDownAndNoTrayIcon) {
  EXPECT_EQ(view->left, 374);
  EXPECT_EQ(view->top, 149);
  EXPECT_EQ(view->buttonDown, 3);
  EXPECT_FALSE(view->trayShown);
  EXPECT_TRUE(view->visible);
  EXPECT_FALSE(view->timer);
}

TEST_F(BarTest, ConfirmedDialogAppliesOptionsAndStartsIntoTheExecutablesFolder) {
  StartWith([](FakeSetView& d) {
    d.SetComboBox1Index(9);  // 10 fps
    d.radio = 3;
    d.checked[size_t(SetCheckBox::CheckBox1)] = false;
  });
  ASSERT_EQ(State(), RecorderState::Recording);
  EXPECT_EQ(bar->GetRecorder().OutputPath(), dir / "SCR_240307_090502.exe");
  // 10 frames a second give 1000 / 10 = 100 ms between ticks.
  EXPECT_EQ(view->interval, 100);
  EXPECT_EQ(bar->GetRecorder().Settings().BitsPerPixel, 32);
  // With CheckBox1 cleared the raster operation is plain SRCCOPY, without the CAPTUREBLT bit; the
  // same choice is stored as Captureblt=0.
  EXPECT_EQ(bar->GetRecorder().Settings().RasterOp, 0x00CC0020u);
  EXPECT_EQ(bar->Options().FrameIndex, 9);
  EXPECT_EQ(bar->Options().ColorIndex, 3);
  // DynamicTray (on by default) hid the bar into the tray with the recording icon.
  EXPECT_FALSE(view->visible);
  EXPECT_TRUE(view->trayShown);
  EXPECT_EQ(view->trayIcon, RecorderState::Recording);
  IniFile ini(bar->OptionsPath());
  ini.Load();
  // The default of -1 is no valid index, so a missing key cannot pass for a stored value.
  EXPECT_EQ(ini.ReadInteger("Option", "Frame", -1), 9);
  EXPECT_EQ(ini.ReadInteger("Option", "Color", -1), 3);
  EXPECT_EQ(ini.ReadInteger("Option", "Captureblt", -1), 0);
}

TEST_F(BarTest, CancelPutsStopDownAndStillWritesTheOptions) {
  view->prepareDialog = [](FakeSetView& d) { d.onShow = [](FakeSetView&) { return IDCANCEL; }; };
  view->SetButtonDown(1);  // the user's click put Start down
  bar->SpeedButton1Click();
  EXPECT_EQ(view->buttonDown, 3);
  EXPECT_EQ(State(), RecorderState::Idle);
  // Keys are registered only once the dialog is confirmed.
  EXPECT_TRUE(hotKeys.registered.empty());
  EXPECT_TRUE(std::filesystem::exists(dir / "quorvane.ini"));
}

TEST_F(BarTest, MinimiseAndTrayClicks) {
  bar->SpeedButton5Click();
  EXPECT_FALSE(view->visible);
  EXPECT_TRUE(view->trayShown);
  EXPECT_EQ(view->trayIcon, RecorderState::Idle);
  bar->TrayCallback(TFrmMain::TrayLeftButtonUp);
  EXPECT_TRUE(view->visible);
  EXPECT_FALSE(view->trayShown);
  EXPECT_EQ(view->foregrounds, 1);
  bar->TrayCallback(513);  // a button press: nothing
  EXPECT_EQ(view->foregrounds, 1);
  EXPECT_EQ(view->popups, 0);
}

TEST_F(BarTest, TrayIconShowsThePausedImageWhenAddedAndFollowsAResume) {
  Reach(RecorderState::Paused);
  EXPECT_FALSE(view->trayShown);
  bar->SpeedButton5Click();
  // The pause happened while there was no icon to change, so adding one must use the current state
  // and not start from Idle.
  EXPECT_EQ(view->trayIcon, RecorderState::Paused);
  bar->SpeedButton1Click();
  EXPECT_EQ(view->trayIcon, RecorderState::Recording);
  bar->SpeedButton3Click();
  EXPECT_EQ(view->trayIcon, RecorderState::Idle);
}

TEST_F(BarTest, StartFromTheTrayWithDynamicTrayKeepsOneIcon) {
  bar->SpeedButton5Click();
  StartWith();
  // The icon is already in the tray when the start hides the bar, so it must be modified and not
  // added a second time.
  EXPECT_EQ(std::count(view->log.begin(), view->log.end(), "add"), 1);
  EXPECT_EQ(view->trayIcon, RecorderState::Recording);
}

TEST_F(BarTest, DragFollowsTheLeftButtonOnly) {
  bar->Panel1MouseDown(false, 100, 10);
  // A press of another button must not begin a drag, so the move after it leaves the bar in place.
  bar->Panel1MouseMove(150, 30);
  EXPECT_EQ(view->left, 374);
  EXPECT_EQ(view->top, 149);
  bar->Panel1MouseDown(true, 100, 10);
  bar->Panel1MouseMove(130, 5);
  // The bar moves by the distance from the press point: 130 - 100 = 30 takes left from 374 to 404,
  // and 5 - 10 = -5 takes top from 149 to 144.
  EXPECT_EQ(view->left, 404);
  EXPECT_EQ(view->top, 144);
  bar->Panel1MouseUp();
  bar->Panel1MouseMove(200, 20);
  EXPECT_EQ(view->left, 404);
}

TEST_F(BarTest, ExitAsksOnlyDuringARecordingAndYesCompletesTheFile) {
  Reach(RecorderState::Paused);
  const std::string path = bar->GetRecorder().OutputPath();
  // A paused recording counts as running, so the question appears; No must leave both the window
  // and the recording as they were.
  view->answers = {IDNO};
  bar->SpeedButton4Click();
  ASSERT_EQ(view->boxes.size(), 1u);
  EXPECT_EQ(view->boxes[0].text, TFrmMain::ExitQuestion);
  EXPECT_EQ(view->boxes[0].caption, "Quorvane v0.2");
  // 0x40000 keeps the box topmost, 0x30 is the warning icon and 4 asks yes or no.
  EXPECT_EQ(view->boxes[0].flags, 0x40034u);
  EXPECT_FALSE(view->closed);
  // Resumes the recording; the two ticks, 500 ms apart, then account for the two frames expected
  // in the finished file.
  bar->SpeedButton1Click();
  bar->Timer1Timer();
  clock.Advance(500);
  bar->Timer1Timer();
  view->answers = {IDYES};
  bar->SpeedButton4Click();
  EXPECT_TRUE(view->closed);
  EXPECT_EQ(State(), RecorderState::Idle);
  // The file begins with a copy of the stub, so the recording's own data starts at the stub's
  // length.
  RecordingReader reader = RecordingReader::Open(path, int64_t(stub.size()));
  EXPECT_TRUE(reader.Finished());
  EXPECT_EQ(reader.Header().FrameCount, 2);
  EXPECT_EQ(reader.Frames().size(), 2u);
}

TEST_F(BarTest, ExitWhileIdleClosesAtOnceAndSavesThePosition) {
  view->MoveBar(10, 20);
  // The bar is put into the tray first, so that closing also has an icon to remove.
  bar->SpeedButton5Click();
  bar->SpeedButton4Click();
  EXPECT_TRUE(view->boxes.empty());
  EXPECT_TRUE(view->closed);
  EXPECT_FALSE(view->trayShown);
  IniFile ini(dir / "quorvane.ini");
  ini.Load();
  EXPECT_EQ(ini.ReadInteger("FormPosition", "SelfTop", -1), 20);
  EXPECT_EQ(ini.ReadInteger("FormPosition", "SelfLeft", -1), 10);
}

TEST_F(BarTest, AboutShowsTheVersionWithATab) {
  bar->SpeedButton6Click();
  ASSERT_EQ(view->boxes.size(), 1u);
  EXPECT_EQ(view->boxes[0].text, "Quorvane v0.2\t");
  EXPECT_EQ(view->boxes[0].caption, "About");
  EXPECT_EQ(view->boxes[0].flags, 0x40040u);
}

TEST_F(BarTest, MissingStubReportsClosesAndStillWritesTheOptions) {
  std::filesystem::remove(dir / "HeadFile.hdf");
  // Index 0 differs from the default of 5, so finding 0 in the file proves that the dialog's
  // choice was saved although the bar closed itself.
  StartWith([](FakeSetView& d) { d.SetComboBox1Index(0); });
  ASSERT_EQ(view->boxes.size(), 1u);
  EXPECT_EQ(view->boxes[0].text, "缺少文件 HeadFile.hdf,程序终止运行!  ");
  EXPECT_EQ(view->boxes[0].caption, "提示");
  EXPECT_TRUE(view->closed);
  EXPECT_EQ(State(), RecorderState::Idle);
  EXPECT_FALSE(std::filesystem::exists(dir / "SCR_240307_090502.exe"));
  IniFile ini(dir / "quorvane.ini");
  ini.Load();
  EXPECT_EQ(ini.ReadInteger("Option", "Frame", -1), 0);
}

TEST_F(BarTest, AFolderThatCannotBeMadeIsReportedAndNothingStarts) {
  // Only the last level of a path is created. Here its parent is missing too, and the start fails
  // before any key is registered or option written.
  StartWith([this](FakeSetView& d) { d.path = dir / "missing/twice"; });
  ASSERT_EQ(view->boxes.size(), 1u);
  EXPECT_NE(view->boxes[0].text.find("missing/twice"), std::string::npos) << view->boxes[0].text;
  EXPECT_EQ(view->boxes[0].caption, "Quorvane");
  EXPECT_EQ(State(), RecorderState::Idle);
  EXPECT_TRUE(hotKeys.registered.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "quorvane.ini"));
}

TEST_F(BarTest, AnOutputFileThatCannotBeCreatedIsReportedAndTheKeysLetGo) {
  // A folder with the expected file name lets the path check pass but makes creating the file
  // fail. By then the keys are registered, so the failure path has to release them.
  std::filesystem::create_directory(dir / "SCR_240307_090502.exe");  // a folder in the way
  StartWithHotKeys();
  ASSERT_EQ(view->boxes.size(), 1u);
  // The mask 0xF0 selects the icon bits, and 0x10 is the error icon.
  EXPECT_EQ(view->boxes[0].flags & 0xF0, 0x10u);
  EXPECT_EQ(State(), RecorderState::Idle);
  EXPECT_FALSE(bar->HotKeysRegistered());
  EXPECT_TRUE(hotKeys.live.empty());
}

TEST_F(BarTest, AFailedWriteStopsTheRecordingAndIsReported) {
  Reach(RecorderState::Recording);
  // The failure surfaces inside a timer tick. The timer has to stop with the recording, or the
  // following ticks would run against a recording that has ended.
  screen.FailGrabs(true);
  bar->Timer1Timer();
  ASSERT_EQ(view->boxes.size(), 1u);
  EXPECT_EQ(view->boxes[0].flags & 0xF0, 0x10u);
  EXPECT_EQ(State(), RecorderState::Idle);
  EXPECT_FALSE(view->timer);
}

TEST_F(BarTest, ClosingDuringARecordingCompletesIt) {
  Reach(RecorderState::Recording);
  const std::string path = bar->GetRecorder().OutputPath();
  bar->Timer1Timer();
  // Closing the window directly bypasses the exit question, yet the file must still be finished
  // with its one frame.
  view->CloseWindow();
  EXPECT_TRUE(view->boxes.empty());
  RecordingReader reader = RecordingReader::Open(path, int64_t(stub.size()));
  EXPECT_TRUE(reader.Finished());
  EXPECT_EQ(reader.Header().FrameCount, 1);
}

TEST_F(BarTest, AFileThatCannotBeCompletedIsReportedAtCloseAndWithoutOne) {
  for (bool close : {true, false}) {
    SCOPED_TRACE(close ? "closed" : "destroyed without a close");
    CreateBar();
    Reach(RecorderState::Recording);
    // Emptying the file while the recorder still works on it makes completion fail. The failure
    // must be reported both when the window closes and when the bar is destroyed without a close.
    std::filesystem::resize_file(bar->GetRecorder().OutputPath(), 0);  // its header is gone
    if (close) view->CloseWindow();
    else bar.reset();
    // The view outlives the bar, so its boxes can still be read after the reset.
    ASSERT_EQ(view->boxes.size(), 1u);
    EXPECT_NE(view->boxes[0].text.find("could not be completed"), std::string::npos) << view->boxes[0].text;
    EXPECT_EQ(view->boxes[0].flags & 0xF0, 0x10u);
  }
}

TEST_F(BarTest, OkWithAnEmptyNameTakesTheTimeOfOk) {
  StartWith([this](FakeSetView& d) {
    // The name filled in earlier is erased and the clock moved on, so the expected file name can
    // only come from the time at which OK was handled.
    d.name.clear();
    now = LocalDateTime{2025, 12, 31, 23, 59, 58, 0};
  });
  EXPECT_EQ(bar->GetRecorder().OutputPath(), dir / "SCR_251231_235958.exe");
}

TEST_F(BarTest, AnExistingFileIsReplaced) {
  // The old file is much longer than the new recording, so any bytes left from it would show in
  // the size.
  WriteAll(dir / "SCR_240307_090502.exe", std::vector<uint8_t>(100000, 0xEE));
  StartWith();
  bar->SpeedButton3Click();
  auto bytes = ReadAll(dir / "SCR_240307_090502.exe");
  ASSERT_GT(bytes.size(), stub.size());
  EXPECT_LT(bytes.size(), 100000u);
  EXPECT_TRUE(std::equal(stub.begin(), stub.end(), bytes.begin()));
}

}  // namespace
}  // namespace quorvane::test
