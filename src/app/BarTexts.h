#pragma once
// The words of the bar and of its settings dialog, in UTF-8, for every view: one table, so that
// the toolkits show the same texts byte for byte.
#include "app/BarView.h"
#include "app/HotKeyAction.h"
#include "app/RecorderOptions.h"
#include "app/SettingsDialogView.h"

namespace quorvane {

class BarTexts final {
 public:
  // The hints of the bar's buttons.
  static constexpr const char* StartHint = "开始录像";
  static constexpr const char* PauseHint = "暂停录象";
  static constexpr const char* StopHint = "停止录像";
  static constexpr const char* HideHint = "最小化Vandrel精简录象设备";
  static constexpr const char* ExitHint = "退出Vandrel精简录象设备";
  static constexpr const char* AboutHint = "关于Vandrel精简录象设备";

  // The settings dialog's groups, labels and buttons.
  static constexpr const char* FrameRateGroup = "录制帧率";
  static constexpr const char* PerSecond = "帧/秒";
  static constexpr const char* FrameRateNote =
      "每秒录制帧数,它是制约屏幕录像流畅程度和录像文件体积的一个关键参数。可选1～20帧,默认6帧。";
  static constexpr const char* DepthGroup = "颜色质量";
  static constexpr const char* OptionsGroup = "其它选项";
  static constexpr const char* FileGroup = "文件保存";
  static constexpr const char* NameLabel = "名称";
  static constexpr const char* FolderLabel = "路径";
  static constexpr const char* HotKeyGroup = "自定义热键";
  // The group of what is recorded, beside the others.
  static constexpr const char* AreaGroup = "录制范围";
  static constexpr const char* ChooseAreaAtStart = "录制开始时选择";
  static constexpr const char* AreaNote = "拖动鼠标框选区域,单击选取窗口,方向键微调,回车或双击确认,Esc取消。";
  static constexpr const char* OkButton = "确定";
  static constexpr const char* CancelButton = "取消";

  // The popup menu's items.
  static const char* MenuCommand(BarCommand command);
  // The dialog's check boxes.
  static const char* OptionCaption(DialogOption option);
  // The choices of what is recorded.
  static const char* AreaModeCaption(AreaMode mode);
  // The labels beside the dialog's hot-key fields: the words of the menu items they mirror.
  static const char* HotKeyLabel(HotKeyAction action);
};

}  // namespace quorvane
