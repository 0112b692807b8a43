/*
 * Tests the settings dialog's logic on its own, without a bar. Fill writes the options into the
 * view, handlers react to edits, Button1Click validates the frame rate, CopyInto reads the fields
 * back, and ComposeOutputPath builds the file path and may create its folder. Between these calls
 * the tests change the view's fields as a user would.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeViews.h"
#include "support/TempDir.h"
#include "ui/UntSet.h"

namespace quorvane::test {
namespace {

class SetTest : public ::testing::Test {
 protected:
  FakeSetView view;
  // Must stay below view: members are built in the order of declaration, and this one is
  // constructed from it.
  TFrmSet dialog{view};
  LocalDateTime now{2024, 3, 7, 9, 5, 2, 0};
  TempDir dir;
};

TEST_F(SetTest, FirstRunFillsTheDefaults) {
  dialog.Fill(RecorderOptions{}, now);
  EXPECT_EQ(view.name, "SCR_240307_090502.exe");
  EXPECT_EQ(view.comboText, "6");
  EXPECT_EQ(view.radio, 1);
  using B = SetCheckBox;
  for (B b : {B::CheckBox1, B::CheckBox2, B::CheckBox3, B::CheckBox4, B::CheckBox6, B::CheckBox7}) {
    EXPECT_TRUE(view.Checked(b)) << int(b);
  }
  EXPECT_FALSE(view.Checked(B::CheckBox5));
  // The prompt boxes are ticked but disabled, because without a hotkey there is nothing to prompt
  // for.
  for (B b : {B::CheckBox3, B::CheckBox6, B::CheckBox7}) EXPECT_FALSE(view.IsEnabled(b)) << int(b);
  EXPECT_EQ(view.path, "<当前路径>");
}

TEST_F(SetTest, HotKeyFieldsEnableTheirPromptsAndKeepTheTicks) {
  RecorderOptions options;
  options.HotKey2 = 0x10000 | 0x4071;  // only the low 16 bits reach the field
  options.PauseTips = false;
  dialog.Fill(options, now);
  EXPECT_EQ(view.hotKeys[1], 0x4071);
  EXPECT_FALSE(view.IsEnabled(SetCheckBox::CheckBox3));
  EXPECT_TRUE(view.IsEnabled(SetCheckBox::CheckBox6));
  EXPECT_FALSE(view.Checked(SetCheckBox::CheckBox6));
  view.hotKeys = {0x70, 0, 0};
  // One change handler updates all three prompt boxes: the first becomes enabled, and the second
  // is disabled because its key was cleared. The ticks stay as they were.
  dialog.HotKey1Change();
  EXPECT_TRUE(view.IsEnabled(SetCheckBox::CheckBox3));
  EXPECT_FALSE(view.IsEnabled(SetCheckBox::CheckBox6));
  EXPECT_TRUE(view.Checked(SetCheckBox::CheckBox3));
  // A disabled box is copied like any other.
  RecorderOptions copied;
  copied.EndTips = false;
  view.checked[size_t(SetCheckBox::CheckBox7)] = true;
  dialog.CopyInto(copied);
  EXPECT_TRUE(copied.EndTips);
}

TEST_F(SetTest, FolderFieldPlaceholderAndChooser) {
  view.path.clear();
  view.grey = false;
  // Leaving the field empty restores the placeholder in grey; typed text is left alone.
  dialog.EdtPathExit();
  EXPECT_EQ(view.path, "<当前路径>");
  EXPECT_TRUE(view.grey);
  view.path = "/typed";
  dialog.EdtPathExit();
  EXPECT_EQ(view.path, "/typed");
  dialog.Button3Click();  // cancelled
  EXPECT_EQ(view.browseTitle, "请选择录像文件的保存路径");
  EXPECT_EQ(view.path, "/typed");
  view.browseAnswer = "/chosen";
  dialog.Button3Click();
  EXPECT_EQ(view.path, "/chosen");
  EXPECT_FALSE(view.grey);
}

TEST_F(SetTest, FrameRateTypedOrChosen) {
  // Text from 1 to 20 maps to the index one below it, with outer spaces ignored. Signs, fractions
  // and leading zeros are refused with -1, which keeps the dialog open and shows one message.
  const std::pair<std::string, int> cases[] = {{"6", 5},  {"1", 0},   {"20", 19}, {" 12 ", 11},
                                               {"0", -1}, {"21", -1}, {"", -1},   {"abc", -1},
                                               {"5.5", -1}, {"-3", -1}, {"007", -1}};
  for (const auto& [text, index] : cases) {
    view.comboText = text;
    view.comboIndex = -1;
    EXPECT_EQ(dialog.FrameIndex(), index) << '"' << text << '"';
    view.messages.clear();
    EXPECT_EQ(dialog.Button1Click(), index >= 0);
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
  // The generated name is also written back into the field.
  EXPECT_EQ(view.name, "SCR_240307_090502.exe");

  view.name = "rec";  // used as typed: no extension added
  // A single missing folder level is created on the first call, and the second call accepts it as
  // existing.
  view.path = dir / "new";
  EXPECT_EQ(dialog.ComposeOutputPath(exeFolder, now), dir / "new" + "/rec");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "new"));
  EXPECT_EQ(dialog.ComposeOutputPath(exeFolder, now), dir / "new" + "/rec") << "existing folder";

  view.path = dir / "one/two";
  // With two levels missing the call throws and creates neither of them.
  EXPECT_THROW(dialog.ComposeOutputPath(exeFolder, now), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(dir / "one"));
}

}  // namespace
}  // namespace quorvane::test
