/*
 * Runs the main bar's logic against fakes for the window, dialog, screen and hot keys, while the
 * options and recordings are real files in the test's own folder. A test prepares what the fake
 * dialog will do, calls the handler that a click or the frame timer would call, and then reads the
 * fake view, the recorder's state and the files left behind. Start, pause and stop come first,
 * then failures and closing, then the choice of what to record. Stored options and the presence of
 * a part are set before CreateBar, which builds the bar from them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/BarFixture.h"
#include "app/IniFile.h"
#include "format/RecordingReader.h"
#include "util/Utf8Path.h"

namespace quorvane::test {
namespace {

enum class Command { Start, Pause, Stop };

class BarTest : public BarFixture {
 protected:
  // Reaches a state through the handlers a user's clicks call, so a test starts from a real
  // recording. Idle needs nothing, as a new bar is idle. A failed assertion in here leaves this
  // function but not the calling test, so the test goes on after reporting it.
  void Reach(RecorderState state) {
    if (state == RecorderState::Idle) return;
    // Hiding is on by default and would put the bar into the tray at the start. With it off the
    // bar stays visible and no tray icon is shown, which the tray tests rely on.
    StartWith([](FakeSetView& d) { d.checked[size_t(DialogOption::HideBarWhileRecording)] = false; });
    ASSERT_EQ(State(), RecorderState::Recording);
    if (state == RecorderState::Paused) bar->OnPause();
    ASSERT_EQ(State(), state);
  }
  void Run(Command c) {
    switch (c) {
      case Command::Start: bar->OnStart(); break;
      case Command::Pause: bar->OnPause(); break;
      case Command::Stop: bar->OnStop(); break;
    }
  }
};

// Walks through the nine pairs of state and command. Start opens the dialog from Idle alone: while
// recording it does nothing, and while paused it resumes. Pause and Stop have no effect without a
// recording, and a second Pause does not resume.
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
    // Cleared after Reach, whose own start used the dialog: from here on lastDialog is set only if
    // the command under test opens one, and with no hook that dialog ends as cancelled.
    view->prepareDialog = nullptr;
    view->lastDialog = nullptr;
    Run(row.command);
    EXPECT_EQ(State(), row.to);
    EXPECT_EQ(view->lastDialog != nullptr, row.dialogShown);
    EXPECT_EQ(view->timer, row.to != RecorderState::Idle);
    EXPECT_EQ(bar->TrayIcon(), row.to) << "the tray record follows the state";
    // The message is evaluated only when the check fails, so boxes[0] is not touched on an empty
    // list.
    EXPECT_TRUE(view->boxes.empty()) << view->boxes[0].text;
    bar->OnStop();
  }
}

TEST_F(BarTest, PopupEnablingFollowsTheState) {
  struct Row {
    RecorderState state;
    bool start, pause, stop;
  };
  const Row rows[] = {{RecorderState::Idle, true, false, false},
                      {RecorderState::Recording, false, true, true},
                      {RecorderState::Paused, true, false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.state));
    CreateBar();
    Reach(row.state);
    bar->OnTrayClicked(TrayClick::Context);
    EXPECT_EQ(view->popups, 1);
    EXPECT_EQ(view->menuEnabled[BarCommand::Start], row.start);
    EXPECT_EQ(view->menuEnabled[BarCommand::Pause], row.pause);
    EXPECT_EQ(view->menuEnabled[BarCommand::Stop], row.stop);
    EXPECT_TRUE(view->menuEnabled[BarCommand::About]);
    EXPECT_TRUE(view->menuEnabled[BarCommand::Exit]);
    bar->OnStop();
  }
}

TEST_F(BarTest, StartsAtTheDesignedPlaceWithStopDownAndNoTrayIcon) {
  EXPECT_EQ(view->left, 374);
  EXPECT_EQ(view->top, 149);
  EXPECT_EQ(view->pressed, BarButton::Stop);
  EXPECT_FALSE(view->trayShown);
  EXPECT_TRUE(view->visible);
  EXPECT_FALSE(view->timer);
}

TEST_F(BarTest, ConfirmedDialogAppliesOptionsAndStartsIntoTheExecutablesFolder) {
  StartWith([](FakeSetView& d) {
    d.SetFrameRateIndex(9);  // 10 fps
    d.radio = 3;
    d.checked[size_t(DialogOption::CaptureLayeredWindows)] = false;
  });
  ASSERT_EQ(State(), RecorderState::Recording);
  EXPECT_EQ(bar->GetRecorder().OutputPath(), dir / "SCR_240307_090502.exe");
  EXPECT_EQ(view->interval, 100);
  EXPECT_EQ(bar->GetRecorder().Settings().BitsPerPixel, 32);
  EXPECT_FALSE(bar->GetRecorder().Settings().CaptureLayeredWindows);
  EXPECT_EQ(bar->Options().FrameRateIndex, 9);
  EXPECT_EQ(bar->Options().DepthIndex, 3);
  // HideBarWhileRecording (on by default) hid the bar into the tray with the recording icon.
  EXPECT_FALSE(view->visible);
  EXPECT_TRUE(view->trayShown);
  EXPECT_EQ(view->trayIcon, RecorderState::Recording);
  // Read back from disk rather than from the bar, to show that the options were written. The
  // default of -1 tells a missing key from a stored 0, which matters for Captureblt below.
  IniFile ini(bar->OptionsPath());
  ini.Load();
  EXPECT_EQ(ini.ReadInteger("Option", "Frame", -1), 9);
  EXPECT_EQ(ini.ReadInteger("Option", "Color", -1), 3);
  EXPECT_EQ(ini.ReadInteger("Option", "Captureblt", -1), 0);
}

TEST_F(BarTest, CancelPutsStopDownAndStillWritesTheOptions) {
  view->prepareDialog = [](FakeSetView& d) { d.onShow = [](FakeSetView&) { return false; }; };
  view->ShowPressedButton(BarButton::Start);  // the user's click put Start down
  bar->OnStart();
  EXPECT_EQ(view->pressed, BarButton::Stop);
  EXPECT_EQ(State(), RecorderState::Idle);
  EXPECT_TRUE(hotKeys.registered.empty());
  EXPECT_TRUE(std::filesystem::exists(dir / "quorvane.ini"));
}

TEST_F(BarTest, MinimiseAndTrayClicks) {
  bar->OnHideToTray();
  EXPECT_FALSE(view->visible);
  EXPECT_TRUE(view->trayShown);
  EXPECT_EQ(view->trayIcon, RecorderState::Idle);
  bar->OnTrayClicked(TrayClick::Primary);
  EXPECT_TRUE(view->visible);
  EXPECT_FALSE(view->trayShown);
  EXPECT_EQ(view->foregrounds, 1);
  EXPECT_EQ(view->popups, 0);
}

TEST_F(BarTest, TrayIconShowsThePausedImageWhenAddedAndFollowsAResume) {
  Reach(RecorderState::Paused);
  EXPECT_FALSE(view->trayShown);
  // The icon is added while paused, so it has to take the current state and not a default idle
  // image. The later changes then reach an icon that is already shown.
  bar->OnHideToTray();
  EXPECT_EQ(view->trayIcon, RecorderState::Paused);
  bar->OnStart();
  EXPECT_EQ(view->trayIcon, RecorderState::Recording);
  bar->OnStop();
  EXPECT_EQ(view->trayIcon, RecorderState::Idle);
}

// The default option hides the bar into the tray when recording starts, but here the icon is
// already there. The existing one must change its image; a second "add" in the log would mean two
// icons.
TEST_F(BarTest, StartFromTheTrayWithDynamicTrayKeepsOneIcon) {
  bar->OnHideToTray();
  StartWith();
  EXPECT_EQ(std::count(view->log.begin(), view->log.end(), "add"), 1);
  EXPECT_EQ(view->trayIcon, RecorderState::Recording);
}

TEST_F(BarTest, DragFollowsTheLeftButtonOnly) {
  bar->OnDragPress(false, 100, 10);
  bar->OnDragMove(150, 30);
  EXPECT_EQ(view->left, 374);
  EXPECT_EQ(view->top, 149);
  // The bar moves by the pointer's travel since the press: from (100, 10) to (130, 5) is +30 and
  // -5, so 374 becomes 404 and 149 becomes 144. The press with the other button above starts no
  // drag, so its move does nothing.
  bar->OnDragPress(true, 100, 10);
  bar->OnDragMove(130, 5);
  EXPECT_EQ(view->left, 404);
  EXPECT_EQ(view->top, 144);
  bar->OnDragRelease();
  bar->OnDragMove(200, 20);
  EXPECT_EQ(view->left, 404);
}

TEST_F(BarTest, ExitAsksOnlyDuringARecordingAndYesCompletesTheFile) {
  Reach(RecorderState::Paused);
  const std::string path = bar->GetRecorder().OutputPath();
  view->answers = {false};
  bar->OnExit();
  ASSERT_EQ(view->boxes.size(), 1u);
  EXPECT_EQ(view->boxes[0].text, BarController::ExitQuestion);
  EXPECT_EQ(view->boxes[0].caption, "Quorvane v0.2");
  EXPECT_TRUE(view->boxes[0].question);
  EXPECT_FALSE(view->closed);
  bar->OnStart();
  bar->OnFrameTimer();
  clock.Advance(500);
  bar->OnFrameTimer();
  view->answers = {true};
  bar->OnExit();
  EXPECT_TRUE(view->closed);
  EXPECT_EQ(State(), RecorderState::Idle);
  // The recording lies behind the stub's bytes in the same file, so the reader starts at the
  // stub's length. Finished() and a count equal to the two timer ticks show that the exit
  // completed the file.
  RecordingReader reader = RecordingReader::Open(path, int64_t(stub.size()));
  EXPECT_TRUE(reader.Finished());
  EXPECT_EQ(reader.Header().FrameCount, 2);
  EXPECT_EQ(reader.Frames().size(), 2u);
}

TEST_F(BarTest, ExitWhileIdleClosesAtOnceAndSavesThePosition) {
  view->MoveBar({10, 20});
  bar->OnHideToTray();
  bar->OnExit();
  EXPECT_TRUE(view->boxes.empty());
  EXPECT_TRUE(view->closed);
  EXPECT_FALSE(view->trayShown);
  IniFile ini(dir / "quorvane.ini");
  ini.Load();
  EXPECT_EQ(ini.ReadInteger("FormPosition", "SelfTop", -1), 20);
  EXPECT_EQ(ini.ReadInteger("FormPosition", "SelfLeft", -1), 10);
}

TEST_F(BarTest, AboutShowsTheVersionWithATab) {
  bar->OnAbout();
  ASSERT_EQ(view->boxes.size(), 1u);
  EXPECT_EQ(view->boxes[0].text, "Quorvane v0.2\t");
  EXPECT_EQ(view->boxes[0].caption, "About");
  EXPECT_EQ(view->boxes[0].kind, MessageKind::Information);
  EXPECT_TRUE(view->boxes[0].onTop);
}

// A missing stub is fatal: the bar tells the user and closes. The options chosen in the dialog are
// written all the same, here Frame 0, and no output file is left behind.
TEST_F(BarTest, MissingStubReportsClosesAndStillWritesTheOptions) {
  std::filesystem::remove(dir / "HeadFile.hdf");
  StartWith([](FakeSetView& d) { d.SetFrameRateIndex(0); });
  ASSERT_EQ(view->boxes.size(), 1u);
  // The message says where the stub must lie.
  EXPECT_EQ(view->boxes[0].text,
            "缺少文件 HeadFile.hdf,程序终止运行!  \r\n请把 HeadFile.hdf 放在 quorvane 所在的文件夹中: " +
                Utf8FromPath(dir.Path()));
  EXPECT_EQ(view->boxes[0].caption, "提示");
  EXPECT_TRUE(view->closed);
  EXPECT_EQ(State(), RecorderState::Idle);
  EXPECT_FALSE(std::filesystem::exists(dir / "SCR_240307_090502.exe"));
  IniFile ini(dir / "quorvane.ini");
  ini.Load();
  EXPECT_EQ(ini.ReadInteger("Option", "Frame", -1), 0);
}

#ifndef _WIN32
// The permission bit set here is a POSIX matter, hence the guard. Unlike a missing stub, this
// refusal leaves the bar open. The two hot key counts must agree, so keys registered on the way
// are released, and the check also holds if none were taken.
TEST_F(BarTest, AStubOthersMayWriteIsRefusedNamingItAndNothingStarts) {
  std::filesystem::permissions(dir / "HeadFile.hdf", std::filesystem::perms::others_write,
                               std::filesystem::perm_options::add);
  StartWith([](FakeSetView&) {});
  ASSERT_EQ(view->boxes.size(), 1u);
  EXPECT_NE(view->boxes[0].text.find("HeadFile.hdf"), std::string::npos) << view->boxes[0].text;
  EXPECT_EQ(State(), RecorderState::Idle);
  EXPECT_FALSE(view->closed);
  EXPECT_EQ(hotKeys.unregistered.size(), hotKeys.registered.size());
  EXPECT_FALSE(std::filesystem::exists(dir / "SCR_240307_090502.exe"));
}
#endif

TEST_F(BarTest, AFolderThatCannotBeMadeIsReportedAndNothingStarts) {
  // The parent folder "missing" does not exist either. The start fails before hot keys are
  // registered and before the options are written, in contrast to a cancelled dialog, which does
  // write them.
  StartWith([this](FakeSetView& d) { d.path = dir / "missing/twice"; });
  ASSERT_EQ(view->boxes.size(), 1u);
  EXPECT_NE(view->boxes[0].text.find("missing/twice"), std::string::npos) << view->boxes[0].text;
  EXPECT_EQ(view->boxes[0].caption, "Quorvane");
  EXPECT_EQ(State(), RecorderState::Idle);
  EXPECT_TRUE(hotKeys.registered.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "quorvane.ini"));
}

TEST_F(BarTest, AnOutputFileThatCannotBeCreatedIsReportedAndTheKeysLetGo) {
  // A folder with the output's name makes creating the file fail, and the failed start must leave
  // none of the hot keys held.
  std::filesystem::create_directory(dir / "SCR_240307_090502.exe");  // a folder in the way
  StartWithHotKeys();
  ASSERT_EQ(view->boxes.size(), 1u);
  EXPECT_EQ(view->boxes[0].kind, MessageKind::Error);
  EXPECT_EQ(State(), RecorderState::Idle);
  EXPECT_FALSE(bar->HotKeysRegistered());
  EXPECT_TRUE(hotKeys.live.empty());
}

TEST_F(BarTest, AFailedWriteStopsTheRecordingAndIsReported) {
  Reach(RecorderState::Recording);
  screen.FailGrabs(true);
  bar->OnFrameTimer();
  ASSERT_EQ(view->boxes.size(), 1u);
  EXPECT_EQ(view->boxes[0].kind, MessageKind::Error);
  EXPECT_EQ(State(), RecorderState::Idle);
  EXPECT_FALSE(view->timer);
}

// Frames whose grab the system refused repeat the picture before: a warning says so once the
// recording has stopped, never while it runs.
TEST_F(BarTest, RefusedGrabsAreAWarningAfterTheStop) {
  Reach(RecorderState::Recording);
  bar->OnFrameTimer();
  // One refused grab is not an error: the recording carries on and the warning waits for the stop.
  // The text searched for below includes "1 time during", so the singular form is checked as well.
  screen.refusedGrabs = 1;
  bar->OnFrameTimer();
  EXPECT_TRUE(view->boxes.empty());
  bar->OnStop();
  EXPECT_EQ(State(), RecorderState::Idle);
  ASSERT_EQ(view->boxes.size(), 1u);
  EXPECT_EQ(view->boxes[0].kind, MessageKind::Warning);
  EXPECT_NE(view->boxes[0].text.find("could not be taken 1 time during"), std::string::npos) << view->boxes[0].text;
}

TEST_F(BarTest, ClosingDuringARecordingCompletesIt) {
  Reach(RecorderState::Recording);
  const std::string path = bar->GetRecorder().OutputPath();
  bar->OnFrameTimer();
  // Closing the window asks no question, unlike OnExit during a recording; the file is completed
  // on the way out with the one frame taken.
  view->CloseWindow();
  EXPECT_TRUE(view->boxes.empty());
  RecordingReader reader = RecordingReader::Open(path, int64_t(stub.size()));
  EXPECT_TRUE(reader.Finished());
  EXPECT_EQ(reader.Header().FrameCount, 1);
}

TEST_F(BarTest, AFileThatCannotBeCompletedIsReportedAtCloseAndWithoutOne) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows no other program may cut a running recording short (OutputFileWin32Test)";
#endif
  for (bool close : {true, false}) {
    SCOPED_TRACE(close ? "closed" : "destroyed without a close");
    CreateBar();
    Reach(RecorderState::Recording);
    // Emptying the file under the running recording removes the header that completing it needs,
    // so the final step cannot succeed.
    std::filesystem::resize_file(bar->GetRecorder().OutputPath(), 0);  // its header is gone
    if (close)
      view->CloseWindow();
    else
      bar.reset();
    // The view outlives the bar, so in the second round the box shown while the bar was being
    // destroyed can still be read here.
    ASSERT_EQ(view->boxes.size(), 1u);
    EXPECT_NE(view->boxes[0].text.find("could not be completed"), std::string::npos) << view->boxes[0].text;
    EXPECT_EQ(view->boxes[0].kind, MessageKind::Error);
  }
}

TEST(BarRecordingsFolder, AProgramThatCannotWriteBesideItselfRecordsIntoTheFolderItNames) {
  FakeBarParts parts(64, 48);
  test::TempDir home;
  BarController::Parts p = parts.Parts();
  p.recordingsFolder = home.Path().string();
  // Declared before the bar so that it is destroyed after it: the bar refers to the view and may
  // still call it while going away.
  FakeMainView view;
  BarController bar(view, std::move(p));
  view.logic = &bar;
  bar.OnWindowCreated();
  view.prepareDialog = [](FakeSetView& d) { d.onShow = [](FakeSetView& v) { return v.PressOk(); }; };
  bar.OnStart();
  EXPECT_EQ(bar.GetRecorder().OutputPath(), home / "SCR_240307_090502.exe");
  bar.OnStop();
}

TEST_F(BarTest, OkWithAnEmptyNameTakesTheTimeOfOk) {
  StartWith([this](FakeSetView& d) {
    d.name.clear();
    // The clock is moved after the dialog has been filled in. The empty name is replaced by one
    // made from this time, two digits each for year, month, day, hour, minute and second:
    // 251231_235958. A name fixed when the dialog opened would differ.
    now = LocalDateTime{2025, 12, 31, 23, 59, 58, 0};
  });
  EXPECT_EQ(bar->GetRecorder().OutputPath(), dir / "SCR_251231_235958.exe");
}

TEST_F(BarTest, AnExistingFileIsReplaced) {
  // Longer than the new recording, so that leftover bytes would show: if the old file were
  // overwritten without being cut, its size would still be 100000.
  WriteAll(dir / "SCR_240307_090502.exe", std::vector<uint8_t>(100000, 0xEE));
  StartWith();
  bar->OnStop();
  auto bytes = ReadAll(dir / "SCR_240307_090502.exe");
  // Must hold before std::equal below, which reads stub.size() bytes from the file's content and
  // has no end check of its own.
  ASSERT_GT(bytes.size(), stub.size());
  EXPECT_LT(bytes.size(), 100000u);
  EXPECT_TRUE(std::equal(stub.begin(), stub.end(), bytes.begin()));
}

// Where clicks cannot be seen (Wayland), the dialog's click box says why; elsewhere it says
// nothing. The option itself stays as the user sets it.
TEST_F(BarTest, TheClickBoxSaysWhenClicksCannotBeSeen) {
  for (const std::string& why : {std::string(), std::string("no clicks here")}) {
    SCOPED_TRACE(why);
    clicksUnseen = why;
    CreateBar();
    std::string toolTip = "unset";
    bool ticked = false;
    view->prepareDialog = [&](FakeSetView& d) {
      d.onShow = [&](FakeSetView& shown) {
        toolTip = shown.toolTips[size_t(DialogOption::MarkClicks)];
        ticked = shown.Checked(DialogOption::MarkClicks);
        return false;
      };
    };
    bar->OnStart();
    EXPECT_EQ(toolTip, why);
    EXPECT_TRUE(ticked);
  }
}

// What is recorded: after OK, the overlay first where the options ask for it.
class BarAreaTest : public BarTest {
 protected:
  void StartIn(AreaMode mode, bool chooseAtStart) {
    StartWith([=](FakeSetView& d) {
      d.checked[size_t(DialogOption::HideBarWhileRecording)] = false;
      d.areaMode = mode;
      d.chooseAtStart = chooseAtStart;
    });
  }
  // A new bar over an options file that holds `stored`, started with the dialog as it fills it.
  void StartStored(const RecorderOptions& stored) {
    // The order matters: the file is written first because a new bar reads it, and shownWith is
    // cleared before the start so that it counts the overlays of this start alone. The dialog's
    // area choices stay as the stored options filled them.
    OptionsFile(dir / "quorvane.ini").WriteOptions(stored);
    CreateBar();
    chooser.shownWith.clear();
    StartWith([](FakeSetView& d) { d.checked[size_t(DialogOption::HideBarWhileRecording)] = false; });
  }
  static CaptureArea AreaOf(Rect r) {
    CaptureArea a;
    a.What = CaptureArea::Kind::Area;
    a.Area = r;
    return a;
  }
};

TEST_F(BarAreaTest, AnAreaChosenOnTheOverlayIsRecordedAndRemembered) {
  chooser.answer = AreaOf(Rect{8, 4, 32, 24});
  StartIn(AreaMode::Area, true);
  ASSERT_EQ(State(), RecorderState::Recording);
  ASSERT_EQ(chooser.shownWith.size(), 1u);
  EXPECT_TRUE(chooser.shownWith[0].IsEmpty());  // nothing chosen before
  const std::string path = bar->GetRecorder().OutputPath();
  bar->OnStop();
  RecordingReader reader = RecordingReader::Open(path, int64_t(stub.size()));
  EXPECT_EQ(reader.Header().Width, 32);
  EXPECT_EQ(reader.Header().Height, 24);
  EXPECT_EQ(bar->Options().LastArea, (Rect{8, 4, 32, 24}));

  // Asked again, the overlay starts with the last area; stored, it survives the bar.
  StartIn(AreaMode::Area, true);
  ASSERT_EQ(chooser.shownWith.size(), 2u);
  EXPECT_EQ(chooser.shownWith[1], (Rect{8, 4, 32, 24}));
  bar->OnStop();
  CreateBar();
  EXPECT_EQ(bar->Options().Area, AreaMode::Area);
  EXPECT_EQ(bar->Options().LastArea, (Rect{8, 4, 32, 24}));
}

TEST_F(BarAreaTest, EscOnTheOverlayCancelsTheStartAndKeepsTheChoices) {
  // An empty answer is the overlay left with Esc. The start is given up with no hot key
  // registered, but the mode picked in the dialog has been stored, so a new bar reads it back.
  chooser.answer.reset();
  StartIn(AreaMode::Window, true);
  EXPECT_EQ(chooser.shownWith.size(), 1u);
  EXPECT_EQ(State(), RecorderState::Idle);
  EXPECT_EQ(view->pressed, BarButton::Stop);
  EXPECT_TRUE(hotKeys.registered.empty());
  EXPECT_TRUE(view->visible);
  EXPECT_TRUE(view->boxes.empty());
  CreateBar();
  EXPECT_EQ(bar->Options().Area, AreaMode::Window);
}

TEST_F(BarAreaTest, WhatEachModeRecordsAndWhenItAsks) {
  monitors = {{1, "DP-1", Rect{0, 0, 64, 48}, true}, {2, "HDMI-1", Rect{64, 0, 32, 32}, false}};
  struct Row {
    const char* name;
    AreaMode mode;
    bool chooseAtStart;
    Rect last;
    std::optional<CaptureArea> answer;
    size_t overlays;
    CaptureArea::Kind recorded;
    Rect recordedArea;
  };
  // A picked window carries its frame in Area along with its identifier. When the mode is Area,
  // the frame is recorded as a plain area, {10, 10, 20, 20}, and the window is not followed.
  CaptureArea window;
  window.What = CaptureArea::Kind::Window;
  window.Window = 0x42;
  window.Area = Rect{10, 10, 20, 20};
  // In Area and Window mode the overlay opens when the options ask for it, or when nothing is
  // stored to fall back on, such as an empty LastArea. The screen and monitor rows do not open it
  // even though chooseAtStart is true. The last row shows that Window mode may end in an Area when
  // the user draws one.
  const Row rows[] = {
      {"the primary screen asks nothing",
       AreaMode::PrimaryScreen,
       true,
       {},
       {},
       0,
       CaptureArea::Kind::PrimaryScreen,
       {}},
      {"every monitor asks nothing", AreaMode::AllMonitors, true, {}, {}, 0, CaptureArea::Kind::AllMonitors, {}},
      {"a monitor asks nothing", AreaMode::Monitor, true, {}, {}, 0, CaptureArea::Kind::Monitor, {}},
      {"an area without asking is the last one",
       AreaMode::Area,
       false,
       Rect{2, 2, 16, 16},
       {},
       0,
       CaptureArea::Kind::Area,
       Rect{2, 2, 16, 16}},
      {"an area without asking asks when none was chosen",
       AreaMode::Area,
       false,
       {},
       AreaOf(Rect{0, 0, 20, 20}),
       1,
       CaptureArea::Kind::Area,
       Rect{0, 0, 20, 20}},
      {"a window picked for an area gives its frame",
       AreaMode::Area,
       true,
       {},
       window,
       1,
       CaptureArea::Kind::Area,
       Rect{10, 10, 20, 20}},
      {"a window without asking asks when none was picked",
       AreaMode::Window,
       false,
       {},
       AreaOf(Rect{0, 0, 20, 20}),
       1,
       CaptureArea::Kind::Area,
       Rect{0, 0, 20, 20}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecorderOptions stored;
    stored.Area = row.mode;
    stored.LastArea = row.last;
    stored.ChooseAreaAtStart = row.chooseAtStart;
    stored.AreaMonitor = "HDMI-1";
    chooser.answer = row.answer;
    StartStored(stored);
    EXPECT_EQ(chooser.shownWith.size(), row.overlays);
    const CaptureArea& recorded = bar->GetRecorder().Settings().Area;
    EXPECT_EQ(recorded.What, row.recorded);
    if (row.recorded == CaptureArea::Kind::Area) {
      EXPECT_EQ(recorded.Area, row.recordedArea);
    }
    if (row.recorded == CaptureArea::Kind::Monitor) {
      EXPECT_EQ(recorded.MonitorName, "HDMI-1");
    }
    bar->OnStop();
  }
}

// A recorded window that closes ends the recording: the file is complete and the user is told,
// with the stop prompt's facts, whether or not that prompt is on.
TEST_F(BarAreaTest, AClosedWindowEndsTheRecordingAndIsTold) {
  screen.windows[0x42] = Rect{10, 10, 20, 20};
  CaptureArea window;
  window.What = CaptureArea::Kind::Window;
  window.Window = 0x42;
  chooser.answer = window;
  StartIn(AreaMode::Window, true);
  ASSERT_EQ(State(), RecorderState::Recording);
  const std::string path = bar->GetRecorder().OutputPath();
  bar->OnFrameTimer();
  screen.windows.erase(0x42);
  const size_t boxesBefore = view->boxes.size();
  bar->OnFrameTimer();
  EXPECT_EQ(State(), RecorderState::Idle);
  ASSERT_EQ(view->boxes.size(), boxesBefore + 1);
  // rfind with position 0 tests for a prefix, so the message may go on with further facts after
  // the path.
  EXPECT_EQ(view->boxes.back().text.rfind("录制的窗口已经关闭,屏幕录像已经停止\t\r\r文件路径: " + path, 0), 0u)
      << view->boxes.back().text;
  RecordingReader reader = RecordingReader::Open(path, int64_t(stub.size()));
  EXPECT_EQ(reader.Header().Width, 20);
  EXPECT_GE(reader.Header().FrameCount, 1);
}

// A session whose own picker chooses the monitor or window (a screen cast) records its stream for
// either, and a window needs no overlay there; an area is still chosen on the overlay.
TEST_F(BarAreaTest, ASessionWhosePickerChoosesAnswersAMonitorOrAWindow) {
  std::vector<CaptureArea::Kind> asked;
  // Plays such a session: a monitor or window request is replaced by a default CaptureArea, whose
  // kind is PrimaryScreen as the rows expect, while other requests pass unchanged.
  areaForSession = [&](const CaptureArea& area) {
    asked.push_back(area.What);
    const bool picked = area.What == CaptureArea::Kind::Monitor || area.What == CaptureArea::Kind::Window;
    return picked ? CaptureArea{} : area;
  };
  monitors = {{1, "HDMI-1", Rect{0, 0, 64, 48}, true}};
  chooser.answer = AreaOf(Rect{4, 4, 16, 16});
  const struct {
    AreaMode mode;
    size_t overlays;
    CaptureArea::Kind recorded;
  } rows[] = {
      {AreaMode::Monitor, 0, CaptureArea::Kind::PrimaryScreen},
      {AreaMode::Window, 0, CaptureArea::Kind::PrimaryScreen},
      {AreaMode::Area, 1, CaptureArea::Kind::Area},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(int(row.mode));
    RecorderOptions stored;
    stored.Area = row.mode;
    stored.AreaMonitor = "HDMI-1";
    stored.ChooseAreaAtStart = true;
    asked.clear();
    StartStored(stored);
    ASSERT_EQ(State(), RecorderState::Recording);
    EXPECT_EQ(chooser.shownWith.size(), row.overlays);
    EXPECT_EQ(bar->GetRecorder().Settings().Area.What, row.recorded);
    EXPECT_FALSE(asked.empty());
    bar->OnStop();
  }
}

TEST_F(BarAreaTest, WithoutAnOverlayAnAreaToChooseIsRefused) {
  // Set before CreateBar, since the bar is given its overlay, or none, when it is built. Area mode
  // with choosing at the start then has no way to ask, and the start is refused with a message
  // instead of recording something else.
  withChooser = false;
  CreateBar();
  StartIn(AreaMode::Area, true);
  EXPECT_EQ(State(), RecorderState::Idle);
  ASSERT_EQ(view->boxes.size(), 1u);
  EXPECT_EQ(view->boxes[0].text, BarController::NoAreaChooserText);
}

}  // namespace
}  // namespace quorvane::test
