/*
 * Drives SettingsDialog without a window, through a FakeSetView whose public fields stand for the
 * controls. A test writes into those fields what a user would enter, calls the dialog's handler by
 * hand and reads the fields again. Fill carries RecorderOptions into the view and CopyInto carries
 * the view back into options, while ComposeOutputPath turns the name and folder fields into a path
 * and may create a folder. The current time is passed in, which makes generated file names
 * predictable.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/FakeViews.h"
#include "app/SettingsDialog.h"
#include "support/TempDir.h"
#include "util/FolderPath.h"

namespace quorvane::test {
namespace {

// The view is declared before the dialog that is built on it, since members are constructed in
// order of declaration and destroyed in reverse. GoogleTest makes a new fixture for each test, so
// no field values carry over.
class SetTest : public ::testing::Test {
 protected:
  FakeSetView view;
  SettingsDialog dialog{view};
  // The single-digit month, day, hour, minute and second show the zero padding: this time gives
  // SCR_240307_090502.
  LocalDateTime now{2024, 3, 7, 9, 5, 2, 0};
  TempDir dir;
};

TEST_F(SetTest, FirstRunFillsTheDefaults) {
  dialog.Fill(RecorderOptions{}, now);
  EXPECT_EQ(view.name, "SCR_240307_090502.exe");
  EXPECT_EQ(view.comboText, "6");
  EXPECT_EQ(view.radio, 1);
  using B = DialogOption;
  for (B b : {B::CaptureLayeredWindows, B::HideBarWhileRecording, B::PromptBeforeStart, B::MarkClicks,
              B::PromptAfterPause, B::PromptAfterStop}) {
    EXPECT_TRUE(view.Checked(b)) << int(b);
  }
  EXPECT_FALSE(view.Checked(B::RecordSound));
  // Without hot keys these three prompts are ticked yet disabled: the tick comes from the options,
  // the enabled state from the matching hot key.
  for (B b : {B::PromptBeforeStart, B::PromptAfterPause, B::PromptAfterStop}) EXPECT_FALSE(view.IsEnabled(b)) << int(b);
  EXPECT_EQ(view.path, "<当前路径>");
}

TEST_F(SetTest, HotKeyFieldsEnableTheirPromptsAndKeepTheTicks) {
  RecorderOptions options;
  options.PauseHotKey = {0xFFBF, HotKey::Control};  // Ctrl+F2
  options.PromptAfterPause = false;
  dialog.Fill(options, now);
  EXPECT_EQ(view.hotKeys[1], options.PauseHotKey);
  EXPECT_FALSE(view.IsEnabled(DialogOption::PromptBeforeStart));
  EXPECT_TRUE(view.IsEnabled(DialogOption::PromptAfterPause));
  EXPECT_FALSE(view.Checked(DialogOption::PromptAfterPause));
  // The slots run in the order start, pause, stop. Filling the first and emptying the second must
  // swap which prompt is enabled, without touching the ticks.
  view.hotKeys = {HotKey{0xFFBE, 0}, HotKey{}, HotKey{}};
  dialog.OnHotKeysChanged();
  EXPECT_TRUE(view.IsEnabled(DialogOption::PromptBeforeStart));
  EXPECT_FALSE(view.IsEnabled(DialogOption::PromptAfterPause));
  EXPECT_TRUE(view.Checked(DialogOption::PromptBeforeStart));
  // A disabled box is copied like any other.
  RecorderOptions copied;
  // Starts as false, so the true expected below can only have come from the view.
  copied.PromptAfterStop = false;
  view.checked[size_t(DialogOption::PromptAfterStop)] = true;
  dialog.CopyInto(copied);
  EXPECT_TRUE(copied.PromptAfterStop);
}

TEST_F(SetTest, FolderFieldPlaceholderAndChooser) {
  view.path.clear();
  // Cleared first, so that finding it set again proves the handler did it.
  view.grey = false;
  dialog.OnFolderEditingFinished();
  EXPECT_EQ(view.path, "<当前路径>");
  EXPECT_TRUE(view.grey);
  view.path = "/typed";
  dialog.OnFolderEditingFinished();
  EXPECT_EQ(view.path, "/typed");
  // browseAnswer has not been set yet, which counts as cancelling, and the typed path must survive
  // that.
  dialog.OnBrowseFolder();  // cancelled
  EXPECT_EQ(view.browseTitle, "请选择录像文件的保存路径");
  EXPECT_EQ(view.path, "/typed");
  view.browseAnswer = "/chosen";
  dialog.OnBrowseFolder();
  EXPECT_EQ(view.path, "/chosen");
  EXPECT_FALSE(view.grey);
}

TEST_F(SetTest, FrameRateTypedOrChosen) {
  // The index is the rate minus one, so " 12 " gives 11 once the blanks are ignored. "007" is
  // refused although its value would be in range.
  const std::pair<std::string, int> cases[] = {{"6", 5}, {"1", 0},    {"20", 19},  {" 12 ", 11}, {"0", -1},  {"21", -1},
                                               {"", -1}, {"abc", -1}, {"5.5", -1}, {"-3", -1},   {"007", -1}};
  for (const auto& [text, index] : cases) {
    view.comboText = text;
    // With no list index to go by, the right answer has to come from the text.
    view.comboIndex = -1;
    EXPECT_EQ(dialog.FrameRateIndex(), index) << '"' << text << '"';
    // Emptied just before OnAccept, so the count covers that call alone: one message for a refused
    // rate, none for a good one.
    view.messages.clear();
    EXPECT_EQ(dialog.OnAccept(), index >= 0);
    EXPECT_EQ(view.messages.size(), index >= 0 ? 0u : 1u);
  }
}

TEST_F(SetTest, OutputPathCases) {
  // Ends in a slash because the expected paths below append the file name directly.
  const std::string exeFolder = dir.Path().string() + "/";
  view.name = "a.exe";
  view.path = "<当前路径>";
  EXPECT_EQ(dialog.ComposeOutputPath(exeFolder, now), exeFolder + "a.exe");

  // An empty name is replaced by the generated one, which is also written back into the field.
  view.name = "";
  EXPECT_EQ(dialog.ComposeOutputPath(exeFolder, now), exeFolder + "SCR_240307_090502.exe");
  EXPECT_EQ(view.name, "SCR_240307_090502.exe");

  view.name = "rec";  // used as typed: no extension added
  view.path = dir / "new";
  EXPECT_EQ(dialog.ComposeOutputPath(exeFolder, now), FolderPath::Join(dir / "new", "rec"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "new"));
  EXPECT_EQ(dialog.ComposeOutputPath(exeFolder, now), FolderPath::Join(dir / "new", "rec")) << "existing folder";

  // A single missing folder is created, as with "new" above, but here the parent "one" is missing
  // too. The call throws and must leave nothing half made.
  view.path = dir / "one/two";
  EXPECT_THROW(dialog.ComposeOutputPath(exeFolder, now), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(dir / "one"));
}

TEST_F(SetTest, TheAreaChoiceListsTheMonitorsAndEnablesWhatTheModeUses) {
  const std::vector<Monitor> monitors = {{1, "DP-1", Rect{0, 0, 1920, 1080}, false},
                                         {2, "HDMI-1", Rect{1920, 0, 1280, 1024}, true}};
  RecorderOptions o;
  dialog.Fill(o, now, monitors);
  EXPECT_EQ(view.monitorItems, (std::vector<std::string>{"1: DP-1", "2: HDMI-1"}));
  EXPECT_EQ(view.monitorIndex, 1);  // none stored: the primary one
  EXPECT_EQ(view.areaMode, AreaMode::PrimaryScreen);
  EXPECT_TRUE(view.chooseAtStart);

  struct Row {
    AreaMode mode;
    bool monitorList, chooseAtStart;
  };
  const Row rows[] = {{AreaMode::PrimaryScreen, false, false},
                      {AreaMode::AllMonitors, false, false},
                      {AreaMode::Monitor, true, false},
                      {AreaMode::Area, false, true},
                      {AreaMode::Window, false, true}};
  for (const Row& row : rows) {
    // Setting the field does not notify the dialog, so the handler is called explicitly after each
    // change.
    view.areaMode = row.mode;
    dialog.OnAreaModeChanged();
    EXPECT_EQ(view.monitorListEnabled, row.monitorList) << int(row.mode);
    EXPECT_EQ(view.chooseAtStartEnabled, row.chooseAtStart) << int(row.mode);
  }

  // Both values differ from what Fill left (index 1 and true), so the copied options must reflect
  // the view. The stored monitor is the bare name "DP-1", not the label "1: DP-1".
  view.areaMode = AreaMode::Monitor;
  view.monitorIndex = 0;
  view.chooseAtStart = false;
  dialog.CopyInto(o);
  EXPECT_EQ(o.Area, AreaMode::Monitor);
  EXPECT_EQ(o.AreaMonitor, "DP-1");
  EXPECT_FALSE(o.ChooseAreaAtStart);
}

TEST_F(SetTest, AStoredMonitorStaysChosenByNumberOrWhileUnplugged) {
  // The second monitor has no name, so its label is just "2", and the stored "2" finds it by
  // number at index 1.
  const std::vector<Monitor> monitors = {{1, "DP-1", Rect{0, 0, 800, 600}, true},
                                         {2, "", Rect{800, 0, 800, 600}, false}};
  RecorderOptions o;
  o.Area = AreaMode::Monitor;
  o.AreaMonitor = "2";
  dialog.Fill(o, now, monitors);
  EXPECT_EQ(view.monitorItems, (std::vector<std::string>{"1: DP-1", "2"}));
  EXPECT_EQ(view.monitorIndex, 1);
  EXPECT_TRUE(view.monitorListEnabled);
  EXPECT_FALSE(view.chooseAtStartEnabled);

  // No connected monitor is called DP-3, so it is added as an extra last entry and chosen. The
  // list is rebuilt by this second Fill: three entries, not the earlier two plus three.
  o.AreaMonitor = "DP-3";
  dialog.Fill(o, now, monitors);
  EXPECT_EQ(view.monitorItems, (std::vector<std::string>{"1: DP-1", "2", "DP-3"}));
  EXPECT_EQ(view.monitorIndex, 2);
  // Fresh options show that the unplugged monitor's name makes the round trip through the dialog,
  // so accepting the settings does not lose it.
  RecorderOptions copied;
  dialog.CopyInto(copied);
  EXPECT_EQ(copied.AreaMonitor, "DP-3");
}

}  // namespace
}  // namespace quorvane::test
