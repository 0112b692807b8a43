#pragma once
// The settings dialog's logic: filling it from the options, its three handlers, the check of OK
// and the output path. Its window is a SettingsDialogView of whatever toolkit shows it.
#include <cstdint>
#include <string>
#include <vector>

#include "app/RecorderOptions.h"
#include "app/SettingsDialogView.h"
#include "capture/Monitor.h"
#include "util/LocalDateTime.h"

namespace quorvane {

class SettingsDialog {
 public:
  static constexpr const char* Caption = "Vandrel精简录象参数";
  static constexpr const char* PathPlaceholder = "<当前路径>";
  static constexpr const char* FolderTitle = "请选择录像文件的保存路径";

  explicit SettingsDialog(SettingsDialogView& view);
  SettingsDialog(const SettingsDialog&) = delete;
  SettingsDialog& operator=(const SettingsDialog&) = delete;

  // "SCR_" + yymmdd_hhmmss + ".exe".
  static std::string DefaultName(const LocalDateTime& now);

  // Fills the controls from the options, the name from `now`, the monitor list from `monitors`,
  // and runs OnHotKeysChanged and OnAreaModeChanged.
  void Fill(const RecorderOptions& options, const LocalDateTime& now, const std::vector<Monitor>& monitors = {});

  void OnBrowseFolder();
  void OnFolderEditingFinished();  // an emptied folder field shows the placeholder again
  void OnHotKeysChanged();         // each prompt box enabled while its hot key is set
  // The monitor list is enabled for a monitor, "choose when recording starts" for an area or a window.
  void OnAreaModeChanged();
  // OK pressed: true closes the dialog; false keeps it open after saying what is wrong.
  bool OnAccept();

  // After OK. The frame rate typed or chosen: 0..19, or -1 when the field holds no rate.
  int FrameRateIndex() const;
  int DepthIndex() const { return view_.DepthIndex(); }
  // The dialog's choices over `options`.
  void CopyInto(RecorderOptions& options) const;

  // The recording's full path: the name (a fresh default when empty, filled into the field) in
  // the executable's folder when the folder field shows the placeholder, otherwise in the typed
  // folder, which is made (one level) when missing. Throws std::runtime_error when it cannot be.
  std::string ComposeOutputPath(const std::string& executableFolder, const LocalDateTime& now);

  static constexpr const char* BadFrameRateMessage = "录制帧率必须是1到20之间的整数。";

 private:
  SettingsDialogView& view_;
  std::vector<std::string> monitorValues_;  // what AreaMonitor stores for each item of the list
};

}  // namespace quorvane
