/*
 * Carries settings between RecorderOptions and a dialog that it reaches only through SetView, so
 * no widget type appears here. Fill writes the options into the controls, the handlers react while
 * the dialog is open, Button1Click decides whether it may close, and CopyInto and
 * ComposeOutputPath then read the controls back. No copy of the settings is kept between these
 * steps: the state lives in the view, which must still exist when the last two run.
 */
#include "ui/UntSet.h"

#include <filesystem>
#include <stdexcept>

namespace quorvane {

TFrmSet::TFrmSet(SetView& view) : view_(view) { view_.SetHandlers(this); }

std::string TFrmSet::DefaultName(const LocalDateTime& now) {
  return "SCR_" + now.Format_yymmdd_hhmmss() + ".exe";
}

void TFrmSet::Fill(const RecorderOptions& o, const LocalDateTime& now) {
  view_.SetEdtNameText(DefaultName(now));
  view_.SetComboBox1Index(o.FrameIndex);
  view_.SetRadioGroup1Index(o.ColorIndex);
  view_.SetChecked(SetCheckBox::CheckBox1, o.Captureblt);
  view_.SetChecked(SetCheckBox::CheckBox2, o.DynamicTray);
  view_.SetChecked(SetCheckBox::CheckBox4, o.ShowClick);
  view_.SetChecked(SetCheckBox::CheckBox5, o.Sound);
  view_.SetChecked(SetCheckBox::CheckBox3, o.BeginTips);
  view_.SetChecked(SetCheckBox::CheckBox6, o.PauseTips);
  view_.SetChecked(SetCheckBox::CheckBox7, o.EndTips);
  view_.SetHotKey(1, uint16_t(o.HotKey1 & 0xFFFF));
  view_.SetHotKey(2, uint16_t(o.HotKey2 & 0xFFFF));
  view_.SetHotKey(3, uint16_t(o.HotKey3 & 0xFFFF));
  // Has to follow the three SetHotKey calls, because it reads the keys back from the view.
  HotKey1Change();
}

void TFrmSet::Button3Click() {
  std::string folder;
  if (!view_.BrowseForFolder(FolderTitle, folder)) return;
  // Grey marks the placeholder, so a real folder gets the normal colour. A cancelled chooser has
  // already returned and leaves text and colour as they were.
  view_.SetEdtPathGrey(false);
  view_.SetEdtPathText(folder);
}

void TFrmSet::EdtPathExit() {
  if (!view_.EdtPathText().empty()) return;
  view_.SetEdtPathGrey(true);
  view_.SetEdtPathText(PathPlaceholder);
}

void TFrmSet::HotKey1Change() {
  view_.SetEnabled(SetCheckBox::CheckBox3, view_.HotKey(1) != 0);
  view_.SetEnabled(SetCheckBox::CheckBox6, view_.HotKey(2) != 0);
  view_.SetEnabled(SetCheckBox::CheckBox7, view_.HotKey(3) != 0);
}

int TFrmSet::FrameIndex() const {
  // The edit field is the truth: a chosen item shows its number there, a typed one is read.
  std::string text = view_.ComboBox1Text();
  size_t b = text.find_first_not_of(' ');
  size_t e = text.find_last_not_of(' ');
  if (b == std::string::npos) return -1;
  // With " 12 " b is 1 and e is 2, so "12" remains and the result is index 11.
  text = text.substr(b, e - b + 1);
  // Two digits at most keep the value below 100, so the sum cannot overflow. "07" gives 6, while
  // "007" is refused.
  if (text.empty() || text.size() > 2) return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > RecorderOptions::FrameIndexCount) return -1;
  return value - 1;
}

bool TFrmSet::Button1Click() {
  if (FrameIndex() < 0) {
    view_.ShowMessage(BadFrameRateMessage);
    return false;
  }
  return true;
}

void TFrmSet::CopyInto(RecorderOptions& o) const {
  int frame = FrameIndex();
  // A field without a valid rate leaves the frame index already in the options.
  if (frame >= 0) o.FrameIndex = frame;
  int colour = ColorIndex();
  if (colour >= 0 && colour < RecorderOptions::ColorIndexCount) o.ColorIndex = colour;
  o.ShowClick = view_.Checked(SetCheckBox::CheckBox4);
  o.Captureblt = view_.Checked(SetCheckBox::CheckBox1);
  o.Sound = view_.Checked(SetCheckBox::CheckBox5);
  o.DynamicTray = view_.Checked(SetCheckBox::CheckBox2);
  o.BeginTips = view_.Checked(SetCheckBox::CheckBox3);
  o.PauseTips = view_.Checked(SetCheckBox::CheckBox6);
  o.EndTips = view_.Checked(SetCheckBox::CheckBox7);
}

std::string TFrmSet::ComposeOutputPath(const std::string& executableFolder,
                                       const LocalDateTime& now) {
  if (view_.EdtNameText().empty()) view_.SetEdtNameText(DefaultName(now));
  std::string name = view_.EdtNameText();
  std::string folder = view_.EdtPathText();
  if (folder == PathPlaceholder) {
    std::string base = executableFolder;
    if (!base.empty() && base.back() != '/') base += '/';
    return base + name;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    // One level only, as a folder field names one new folder in an existing one.
    std::filesystem::create_directory(folder, ec);
    // A second error code keeps the one from create_directory intact, since that one selects the
    // text of the exception.
    std::error_code probe;
    if (ec || !std::filesystem::is_directory(folder, probe)) {
      throw std::runtime_error("Cannot create the folder \"" + folder + "\": " +
                               (ec ? ec.message() : std::string("not a folder")));
    }
  }
  // Both "/rec" and "/rec/" with the name "a.exe" give "/rec/a.exe".
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace quorvane
