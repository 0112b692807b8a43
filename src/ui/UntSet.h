#pragma once
// The settings dialog's logic: filling it from the options, its three handlers, the check of OK
// and the output path. Its window is a SetView of whatever toolkit shows it.
#include <cstdint>
#include <string>

#include "ui/RecorderOptions.h"
#include "ui/SetView.h"
#include "util/LocalDateTime.h"

namespace quorvane {

class TFrmSet {
 public:
  static constexpr const char* Caption = "Vandrel精简录象参数";
  static constexpr const char* PathPlaceholder = "<当前路径>";
  static constexpr const char* FolderTitle = "请选择录像文件的保存路径";

  explicit TFrmSet(SetView& view);
  TFrmSet(const TFrmSet&) = delete;
  TFrmSet& operator=(const TFrmSet&) = delete;

  // "SCR_" + yymmdd_hhmmss + ".exe".
  static std::string DefaultName(const LocalDateTime& now);

  // Fills the controls from the options, the name from `now`, and runs HotKey1Change.
  void Fill(const RecorderOptions& options, const LocalDateTime& now);

  void Button3Click();   // folder chooser
  void EdtPathExit();    // an emptied folder field shows the placeholder again
  void HotKey1Change();  // each prompt box enabled while its hotkey is set
  // OK pressed: true closes the dialog; false keeps it open after saying what is wrong.
  bool Button1Click();

  // After OK. The frame rate typed or chosen: 0..19, or -1 when the field holds no rate.
  int FrameIndex() const;
  int ColorIndex() const { return view_.RadioGroup1Index(); }
  // The dialog's choices over `options` (frame, colour, check boxes; not the hotkeys).
  void CopyInto(RecorderOptions& options) const;
  uint16_t HotKey(int field) const { return view_.HotKey(field); }

  // The recording's full path: the name (a fresh default when empty, filled into the field) in
  // the executable's folder when the folder field shows the placeholder, otherwise in the typed
  // folder, which is made (one level) when missing. Throws std::runtime_error when it cannot be.
  std::string ComposeOutputPath(const std::string& executableFolder, const LocalDateTime& now);

  static constexpr const char* BadFrameRateMessage = "录制帧率必须是1到20之间的整数。";

 private:
  SetView& view_;
};

}  // namespace quorvane
