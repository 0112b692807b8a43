#pragma once
#include <string>
#include <vector>

#include "app/HotKey.h"
#include "app/HotKeyAction.h"
#include "app/RecorderOptions.h"

namespace quorvane {

class SettingsDialog;

// The check boxes of the settings dialog.
enum class DialogOption {
  CaptureLayeredWindows,
  HideBarWhileRecording,
  PromptBeforeStart,
  MarkClicks,
  RecordSound,
  PromptAfterPause,
  PromptAfterStop,
};

// The controls of the settings dialog as its logic (SettingsDialog) reads and sets them. The view
// calls the logic's handlers on its controls' events.
class SettingsDialogView {
 public:
  virtual ~SettingsDialogView() = default;
  virtual void SetHandlers(SettingsDialog* handlers) = 0;

  virtual std::string FileName() const = 0;
  virtual void SetFileName(const std::string& text) = 0;
  virtual std::string Folder() const = 0;
  virtual void SetFolder(const std::string& text) = 0;
  // Grey for the placeholder, black for a chosen folder.
  virtual void SetFolderIsPlaceholder(bool placeholder) = 0;

  // The frame-rate list: the selected item (-1 for none) and the text of its edit field.
  virtual int FrameRateIndex() const = 0;
  virtual void SetFrameRateIndex(int index) = 0;
  virtual std::string FrameRateText() const = 0;

  virtual int DepthIndex() const = 0;  // -1 for none
  virtual void SetDepthIndex(int index) = 0;

  virtual bool Checked(DialogOption option) const = 0;
  virtual void SetChecked(DialogOption option, bool checked) = 0;
  virtual bool IsEnabled(DialogOption option) const = 0;
  virtual void SetEnabled(DialogOption option, bool enabled) = 0;

  // A tooltip on a check box that says why the option does not do its work on this desktop.
  virtual void SetToolTip(DialogOption /*option*/, const std::string& /*text*/) {}

  // What is recorded: the mode's buttons, the monitor list (its items and the chosen one, -1 for
  // none) and the box "choose when recording starts". The view calls OnAreaModeChanged on a change.
  virtual AreaMode AreaModeChoice() const = 0;
  virtual void SetAreaModeChoice(AreaMode mode) = 0;
  virtual void SetMonitorItems(const std::vector<std::string>& items) = 0;
  virtual int MonitorIndex() const = 0;
  virtual void SetMonitorIndex(int index) = 0;
  virtual void SetMonitorListEnabled(bool enabled) = 0;
  virtual bool ChooseAreaAtStart() const = 0;
  virtual void SetChooseAreaAtStart(bool checked) = 0;
  virtual void SetChooseAreaAtStartEnabled(bool enabled) = 0;

  virtual HotKey HotKeyOf(HotKeyAction action) const = 0;
  virtual void SetHotKey(HotKeyAction action, const HotKey& key) = 0;

  // The folder chooser with its title; false when the user cancels.
  virtual bool BrowseForFolder(const std::string& title, std::string& folder) = 0;
  // A message over the dialog, which stays open.
  virtual void ShowMessage(const std::string& text) = 0;

  // Shows the dialog modally: true for OK, false for Cancel or a closed window.
  virtual bool ShowModal() = 0;
};

}  // namespace quorvane
