#pragma once
// The words of the bar and of its settings dialog, in UTF-8, for every view: one table, so that
// the toolkits show the same texts byte for byte.
#include <string>
#include <vector>

#include "app/BarView.h"
#include "app/HotKey.h"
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

  // The balloon at the first hide to the notification area, where a new icon may be out of sight.
  static constexpr const char* TrayBalloon = "屏幕录像机在通知区域中运行。看不到图标时,请点击任务栏上的箭头。";
  // The tooltip of the layered-window option: CAPTUREBLT makes the pointer blink on many systems.
  static constexpr const char* CaptureLayeredNote =
      "捕获透明窗口时,很多系统上的鼠标指针会在每一帧闪烁;不需要录制透明窗口时可取消此项。";

  // Before the stop prompt's text when the recorded window has closed and ended the recording.
  static constexpr const char* RecordedWindowClosed = "录制的窗口已经关闭,";

  // The line after the missing stub's message: where the stub must lie (a program unpacked from
  // an archive without it closes after the message).
  static std::string StubPlace(const std::string& programName, const std::string& folder);

  // The popup menu's items.
  static const char* MenuCommand(BarCommand command);
  // The dialog's check boxes.
  static const char* OptionCaption(DialogOption option);
  // The choices of what is recorded.
  static const char* AreaModeCaption(AreaMode mode);
  // The labels beside the dialog's hot-key fields: the words of the menu items they mirror.
  static const char* HotKeyLabel(HotKeyAction action);
  // The warning after a start for hot keys the system refused (another program holds them).
  static std::string HotKeysRefused(const std::vector<HotKey>& keys);
};

}  // namespace quorvane
