#pragma once
#include <string>

#include "app/HotKey.h"
#include "app/HotKeyAction.h"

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
