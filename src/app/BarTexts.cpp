/*
 * Turns the bar's enumerators into fixed Chinese captions, one switch per enumeration, as pointers
 * to string literals that last as long as the program and must not be freed. Hot-key labels are
 * taken from the menu's words, so a menu word changed here changes its label too.
 */
#include "app/BarTexts.h"

namespace quorvane {

const char* BarTexts::MenuCommand(BarCommand command) {
  switch (command) {
    case BarCommand::About: return "关于";
    case BarCommand::Start: return "开始";
    case BarCommand::Pause: return "暂停";
    case BarCommand::Stop: return "停止";
    case BarCommand::Exit: return "退出";
  }
  // Reached only by a value that has no case above; the caller then gets an empty string, never
  // null.
  return "";
}

const char* BarTexts::OptionCaption(DialogOption option) {
  switch (option) {
    case DialogOption::CaptureLayeredWindows: return "捕获透明窗口";
    case DialogOption::HideBarWhileRecording: return "最小化到托盘";
    case DialogOption::PromptBeforeStart: return "开始前提示";
    case DialogOption::MarkClicks: return "记录鼠标点击";
    case DialogOption::RecordSound: return "同步录制麦克风的声音";
    case DialogOption::PromptAfterPause: return "暂停后提示";
    case DialogOption::PromptAfterStop: return "停止后提示";
  }
  return "";
}

const char* BarTexts::HotKeyLabel(HotKeyAction action) {
  switch (action) {
    case HotKeyAction::Start: return MenuCommand(BarCommand::Start);
    case HotKeyAction::Pause: return MenuCommand(BarCommand::Pause);
    case HotKeyAction::Stop: return MenuCommand(BarCommand::Stop);
  }
  return "";
}

const char* BarTexts::AreaModeCaption(AreaMode mode) {
  switch (mode) {
    case AreaMode::PrimaryScreen: return "主屏幕";
    case AreaMode::AllMonitors: return "全部显示器";
    case AreaMode::Monitor: return "显示器";
    case AreaMode::Area: return "选定区域";
    case AreaMode::Window: return "选定窗口";
  }
  return "";
}

}  // namespace quorvane
