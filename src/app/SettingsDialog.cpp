/*
 * Moves the recording options into the dialog's controls and back; until CopyInto runs, the user's
 * changes live only in the view. Fill comes first, as it also builds monitorValues_, by which
 * CopyInto turns the chosen list item into the monitor to store. The handlers work by reading the
 * view again, so Fill can call two of them itself. After OK, OnAccept checks the frame rate,
 * CopyInto collects the choices and ComposeOutputPath settles the path, creating the folder if
 * need be.
 */
#include "app/SettingsDialog.h"

#include <filesystem>
#include <stdexcept>

#include "util/FolderPath.h"

namespace quorvane {

// The view is handed this object's address and the object keeps a reference to the view, so each
// must stay alive while the other uses it.
SettingsDialog::SettingsDialog(SettingsDialogView& view) : view_(view) { view_.SetHandlers(this); }

std::string SettingsDialog::DefaultName(const LocalDateTime& now) {
  return "SCR_" + now.Format_yymmdd_hhmmss() + ".exe";
}

void SettingsDialog::Fill(const RecorderOptions& o, const LocalDateTime& now, const std::vector<Monitor>& monitors) {
  view_.SetFileName(DefaultName(now));
  view_.SetFrameRateIndex(o.FrameRateIndex);
  view_.SetDepthIndex(o.DepthIndex);
  view_.SetChecked(DialogOption::CaptureLayeredWindows, o.CaptureLayeredWindows);
  view_.SetChecked(DialogOption::HideBarWhileRecording, o.HideBarWhileRecording);
  view_.SetChecked(DialogOption::MarkClicks, o.MarkClicks);
  view_.SetChecked(DialogOption::RecordSound, o.RecordSound);
  view_.SetChecked(DialogOption::PromptBeforeStart, o.PromptBeforeStart);
  view_.SetChecked(DialogOption::PromptAfterPause, o.PromptAfterPause);
  view_.SetChecked(DialogOption::PromptAfterStop, o.PromptAfterStop);
  view_.SetHotKey(HotKeyAction::Start, o.StartHotKey);
  view_.SetHotKey(HotKeyAction::Pause, o.PauseHotKey);
  view_.SetHotKey(HotKeyAction::Stop, o.StopHotKey);
  // Must follow the three SetHotKey calls, because it reads the keys back from the view.
  OnHotKeysChanged();

  // A monitor is kept by its output name where it has one, else by its number.
  std::vector<std::string> items;
  monitorValues_.clear();
  int chosen = -1, primary = -1;
  for (const Monitor& m : monitors) {
    const std::string number = std::to_string(m.Index);
    const std::string value = m.Name.empty() ? number : m.Name;
    // Either form matches: a stored "2" finds monitor 2 named DP-1, listed as "2: DP-1", and
    // CopyInto then stores "DP-1". items and monitorValues_ must grow together, since one index
    // serves both.
    if (o.AreaMonitor == value || o.AreaMonitor == number) chosen = int(items.size());
    if (m.Primary && primary < 0) primary = int(items.size());
    items.push_back(m.Name.empty() ? number : number + ": " + m.Name);
    monitorValues_.push_back(value);
  }
  // A stored monitor that is not plugged in now stays chosen, by its stored name.
  if (chosen < 0 && !o.AreaMonitor.empty()) {
    chosen = int(items.size());
    items.push_back(o.AreaMonitor);
    monitorValues_.push_back(o.AreaMonitor);
  }
  // With no stored monitor the choice falls to the first primary one, then to the first item, and
  // to -1 for an empty list.
  if (chosen < 0) chosen = primary >= 0 ? primary : items.empty() ? -1 : 0;
  view_.SetMonitorItems(items);
  view_.SetMonitorIndex(chosen);
  view_.SetAreaModeChoice(o.Area);
  view_.SetChooseAreaAtStart(o.ChooseAreaAtStart);
  OnAreaModeChanged();
}

void SettingsDialog::OnAreaModeChanged() {
  const AreaMode mode = view_.AreaModeChoice();
  view_.SetMonitorListEnabled(mode == AreaMode::Monitor);
  view_.SetChooseAreaAtStartEnabled(mode == AreaMode::Area || mode == AreaMode::Window);
}

void SettingsDialog::OnBrowseFolder() {
  std::string folder;
  if (!view_.BrowseForFolder(FolderTitle, folder)) return;
  view_.SetFolderIsPlaceholder(false);
  view_.SetFolder(folder);
}

// The placeholder's text matters beyond its looks: ComposeOutputPath compares the field with it to
// choose the executable's folder.
void SettingsDialog::OnFolderEditingFinished() {
  if (!view_.Folder().empty()) return;
  view_.SetFolderIsPlaceholder(true);
  view_.SetFolder(PathPlaceholder);
}

void SettingsDialog::OnHotKeysChanged() {
  view_.SetEnabled(DialogOption::PromptBeforeStart, view_.HotKeyOf(HotKeyAction::Start).IsSet());
  view_.SetEnabled(DialogOption::PromptAfterPause, view_.HotKeyOf(HotKeyAction::Pause).IsSet());
  view_.SetEnabled(DialogOption::PromptAfterStop, view_.HotKeyOf(HotKeyAction::Stop).IsSet());
}

// " 15 " is trimmed to "15" and gives 14; "0", "21", "1.5" and a blank field give -1. The limit of
// two characters keeps the sum from overflowing and also refuses "015".
int SettingsDialog::FrameRateIndex() const {
  // The edit field is the truth: a chosen item shows its number there, a typed one is read.
  std::string text = view_.FrameRateText();
  size_t b = text.find_first_not_of(' ');
  size_t e = text.find_last_not_of(' ');
  if (b == std::string::npos) return -1;
  text = text.substr(b, e - b + 1);
  if (text.empty() || text.size() > 2) return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > RecorderOptions::FrameRateIndexCount) return -1;
  return value - 1;
}

bool SettingsDialog::OnAccept() {
  if (FrameRateIndex() < 0) {
    view_.ShowMessage(BadFrameRateMessage);
    return false;
  }
  return true;
}

// A frame rate, depth or monitor without a valid choice leaves the value already in o. LastArea is
// not touched.
void SettingsDialog::CopyInto(RecorderOptions& o) const {
  int frame = FrameRateIndex();
  if (frame >= 0) o.FrameRateIndex = frame;
  int colour = DepthIndex();
  if (colour >= 0 && colour < RecorderOptions::DepthIndexCount) o.DepthIndex = colour;
  o.MarkClicks = view_.Checked(DialogOption::MarkClicks);
  o.CaptureLayeredWindows = view_.Checked(DialogOption::CaptureLayeredWindows);
  o.RecordSound = view_.Checked(DialogOption::RecordSound);
  o.HideBarWhileRecording = view_.Checked(DialogOption::HideBarWhileRecording);
  o.PromptBeforeStart = view_.Checked(DialogOption::PromptBeforeStart);
  o.PromptAfterPause = view_.Checked(DialogOption::PromptAfterPause);
  o.PromptAfterStop = view_.Checked(DialogOption::PromptAfterStop);
  o.StartHotKey = view_.HotKeyOf(HotKeyAction::Start);
  o.PauseHotKey = view_.HotKeyOf(HotKeyAction::Pause);
  o.StopHotKey = view_.HotKeyOf(HotKeyAction::Stop);
  o.Area = view_.AreaModeChoice();
  const int monitor = view_.MonitorIndex();
  if (monitor >= 0 && size_t(monitor) < monitorValues_.size()) o.AreaMonitor = monitorValues_[size_t(monitor)];
  o.ChooseAreaAtStart = view_.ChooseAreaAtStart();
}

std::string SettingsDialog::ComposeOutputPath(const std::string& executableFolder, const LocalDateTime& now) {
  // The default name goes into the field and is read back from it, so the dialog shows the name
  // that is used.
  if (view_.FileName().empty()) view_.SetFileName(DefaultName(now));
  std::string name = view_.FileName();
  std::string folder = view_.Folder();
  if (folder == PathPlaceholder) {
    return FolderPath::WithTrailingSeparator(executableFolder) + name;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    // One level only, as a folder field names one new folder in an existing one.
    std::filesystem::create_directory(folder, ec);
    // A second error code keeps create_directory's reason in ec for the message. A folder that
    // another program made in the meantime is no error to create_directory and passes this test.
    std::error_code probe;
    if (ec || !std::filesystem::is_directory(folder, probe)) {
      throw std::runtime_error("Cannot create the folder \"" + folder +
                               "\": " + (ec ? ec.message() : std::string("not a folder")));
    }
  }
  return FolderPath::Join(folder, name);
}

}  // namespace quorvane
