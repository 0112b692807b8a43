#pragma once
// The bar's logic: which command does what in which state, the tray record, dragging, the
// hotkeys with their prompts, the settings dialog's idle Start path and the options file. It owns
// the recorder and is its host; a MainView shows it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "audio/SoundInput.h"
#include "capture/MouseHook.h"
#include "capture/ScreenSource.h"
#include "recorder/Recorder.h"
#include "recorder/RecorderHost.h"
#include "ui/AtomTable.h"
#include "ui/HotKeyService.h"
#include "ui/MainView.h"
#include "ui/OptionsFile.h"
#include "ui/RecorderOptions.h"
#include "util/LocalDateTime.h"
#include "util/TickClock.h"

namespace quorvane {

class TFrmMain final : public RecorderHost {
 public:
  static constexpr const char* AppTitle = "Quorvane";
  static constexpr const char* VersionText = "Quorvane v0.2";
  static constexpr int32_t DesignedLeft = 374;
  static constexpr int32_t DesignedTop = 149;
  static constexpr int TrayLeftButtonUp = 514;
  static constexpr int TrayRightButtonUp = 517;

  static constexpr const char* ExitQuestion = "正在进行屏幕录像,确认退出?";
  static constexpr const char* MissingStubText = "缺少文件 HeadFile.hdf,程序终止运行!  ";
  static constexpr const char* MissingStubCaption = "提示";
  static constexpr const char* StartPrompt = "点击确定按钮开始屏幕录像\t";
  static constexpr const char* PausePrompt = "屏幕录像已经暂停\t";

  // What the bar works with; the pointers may be null where a platform lacks the part.
  struct Parts {
    ScreenSource* screen = nullptr;
    TickClock* clock = nullptr;
    MouseHook* mouseHook = nullptr;
    HotKeyService* hotKeys = nullptr;
    std::function<std::unique_ptr<SoundInput>()> createSoundInput;
    std::string executablePath;  // full path of the program
    std::string optionsPath;     // the options file
    std::string stubPath = "HeadFile.hdf";
    std::function<LocalDateTime()> now = [] { return LocalDateTime::Now(); };
  };

  TFrmMain(MainView& view, Parts parts);
  ~TFrmMain() override;
  TFrmMain(const TFrmMain&) = delete;
  TFrmMain& operator=(const TFrmMain&) = delete;

  // Handlers the view forwards. Each reports an error of its command in the general error report.
  void FormCreate();
  void FormClose();
  void SpeedButton1Click();  // Start / resume
  void SpeedButton2Click();  // Pause
  void SpeedButton3Click();  // Stop
  void SpeedButton4Click();  // Exit
  void SpeedButton5Click();  // Minimise to tray
  void SpeedButton6Click();  // About
  void Timer1Timer();
  void PopupMenu1Popup();
  void TrayCallback(int lParam);
  void Panel1MouseDown(bool leftButton, int32_t x, int32_t y);
  void Panel1MouseMove(int32_t x, int32_t y);
  void Panel1MouseUp();
  void WMHotKey(int32_t id);

  // The general error report: a message box with the error's text.
  void ShowError(const std::string& text);

  // RecorderHost
  void TimerEnabledChanged(bool enabled) override;
  void ReadoutsChanged(const std::string& sizeText, const std::string& timeText) override;
  void UpdateTrayIcon(RecorderState state) override;
  void UnregisterHotKeys() override;
  std::unique_ptr<SoundInput> CreateSoundInput() override;
  void ReportMissingStub() override;

  // A menu item's position in PopupMenu1 (0 "关于", 1 separator, ...).
  static int MenuPosition(MenuItem item);

  Recorder& GetRecorder() { return *recorder_; }
  const RecorderOptions& Options() const { return options_; }
  const std::string& OptionsPath() const { return optionsFile_.Path(); }
  RecorderState TrayIcon() const { return trayIcon_; }
  bool HotKeysRegistered() const { return hotKeysRegistered_; }
  bool Dragging() const { return dragging_; }
  int32_t StartHotKeyId() const { return startHotKeyId_; }
  int32_t PauseHotKeyId() const { return pauseHotKeyId_; }
  int32_t StopHotKeyId() const { return stopHotKeyId_; }

 private:
  template <class F>
  void Guarded(F&& command);
  void StartFromDialog();
  std::string ExecutableFolder() const;
  void RegisterMenuHotKey(int32_t& idField, MenuItem item, uint16_t hotKey);
  // The stop prompt for the recording just finished.
  std::string StopPromptText() const;

  MainView& view_;
  Parts parts_;
  std::unique_ptr<Recorder> recorder_;
  OptionsFile optionsFile_;
  RecorderOptions options_;

  RecorderState trayIcon_ = RecorderState::Idle;  // the tray record's icon
  bool trayShown_ = false;
  bool closing_ = false;

  bool dragging_ = false;
  int32_t dragX_ = 0, dragY_ = 0;

  AtomTable atoms_;
  int32_t startHotKeyId_ = 0, pauseHotKeyId_ = 0, stopHotKeyId_ = 0;
  bool hotKeysRegistered_ = false;
};

}  // namespace quorvane
