#include <gtest/gtest.h>

#include <filesystem>

#include "app/FakeViews.h"
#include "app/SettingsDialog.h"
#include "support/TempDir.h"
#include "util/FolderPath.h"
#include "util/Utf8Path.h"

namespace quorvane::test {
namespace {

class SetTest : public ::testing::Test {
 protected:
  FakeSetView view;
  SettingsDialog dialog{view};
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
  view.hotKeys = {HotKey{0xFFBE, 0}, HotKey{}, HotKey{}};
  dialog.OnHotKeysChanged();
  EXPECT_TRUE(view.IsEnabled(DialogOption::PromptBeforeStart));
  EXPECT_FALSE(view.IsEnabled(DialogOption::PromptAfterPause));
  EXPECT_TRUE(view.Checked(DialogOption::PromptBeforeStart));
  // A disabled box is copied like any other.
  RecorderOptions copied;
  copied.PromptAfterStop = false;
  view.checked[size_t(DialogOption::PromptAfterStop)] = true;
  dialog.CopyInto(copied);
  EXPECT_TRUE(copied.PromptAfterStop);
}

TEST_F(SetTest, FolderFieldPlaceholderAndChooser) {
  view.path.clear();
  view.grey = false;
  dialog.OnFolderEditingFinished();
  EXPECT_EQ(view.path, "<当前路径>");
  EXPECT_TRUE(view.grey);
  view.path = "/typed";
  dialog.OnFolderEditingFinished();
  EXPECT_EQ(view.path, "/typed");
  dialog.OnBrowseFolder();  // cancelled
  EXPECT_EQ(view.browseTitle, "请选择录像文件的保存路径");
  EXPECT_EQ(view.path, "/typed");
  view.browseAnswer = "/chosen";
  dialog.OnBrowseFolder();
  EXPECT_EQ(view.path, "/chosen");
  EXPECT_FALSE(view.grey);
}

TEST_F(SetTest, FrameRateTypedOrChosen) {
  const std::pair<std::string, int> cases[] = {{"6", 5}, {"1", 0},    {"20", 19},  {" 12 ", 11}, {"0", -1},  {"21", -1},
                                               {"", -1}, {"abc", -1}, {"5.5", -1}, {"-3", -1},   {"007", -1}};
  for (const auto& [text, index] : cases) {
    view.comboText = text;
    view.comboIndex = -1;
    EXPECT_EQ(dialog.FrameRateIndex(), index) << '"' << text << '"';
    view.messages.clear();
    EXPECT_EQ(dialog.OnAccept(), index >= 0);
    EXPECT_EQ(view.messages.size(), index >= 0 ? 0u : 1u);
  }
}

TEST_F(SetTest, OutputPathCases) {
  const std::string exeFolder = dir.Path().string() + "/";
  view.name = "a.exe";
  view.path = "<当前路径>";
  EXPECT_EQ(dialog.ComposeOutputPath(exeFolder, now), exeFolder + "a.exe");

  view.name = "";
  EXPECT_EQ(dialog.ComposeOutputPath(exeFolder, now), exeFolder + "SCR_240307_090502.exe");
  EXPECT_EQ(view.name, "SCR_240307_090502.exe");

  view.name = "rec";  // used as typed: no extension added
  view.path = dir / "new";
  EXPECT_EQ(dialog.ComposeOutputPath(exeFolder, now), FolderPath::Join(dir / "new", "rec"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "new"));
  EXPECT_EQ(dialog.ComposeOutputPath(exeFolder, now), FolderPath::Join(dir / "new", "rec")) << "existing folder";

  // A folder named in Chinese is made under that name.
  const std::string chinese = Utf8FromPath(dir.Path()) + "/新录像";
  view.path = chinese;
  EXPECT_EQ(dialog.ComposeOutputPath(exeFolder, now), FolderPath::Join(chinese, "rec"));
  EXPECT_TRUE(std::filesystem::is_directory(PathFromUtf8(chinese)));

  view.path = dir / "one/two";
  EXPECT_THROW(dialog.ComposeOutputPath(exeFolder, now), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(dir / "one"));
}

}  // namespace
}  // namespace quorvane::test
