#pragma once
// The bar's logic: which command does what in which state, the tray icon, dragging, the hot keys
// with their prompts, the settings dialog before a start and the options file. It owns the
// recorder and listens to it; a BarView shows it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AreaChooser.h"
#include "app/BarView.h"
#include "app/GlobalHotKeys.h"
#include "app/OptionsFile.h"
#include "app/RecorderOptions.h"
#include "app/RemoteCommand.h"
#include "audio/Microphone.h"
#include "capture/ClickSource.h"
#include "capture/ScreenSource.h"
#include "recorder/Recorder.h"
#include "recorder/RecorderListener.h"
#include "util/LocalDateTime.h"
#include "util/TickClock.h"

namespace quorvane {

class SettingsDialog;

class BarController final : public RecorderListener {
 public:
  static constexpr const char* AppTitle = "Quorvane";
  static constexpr const char* VersionText = "Quorvane v0.2";
  // Where the bar first appears, before the options file knows a place.
  static constexpr int32_t DefaultLeft = 374;
  static constexpr int32_t DefaultTop = 149;

  static constexpr const char* ExitQuestion = "正在进行屏幕录像,确认退出?";
  static constexpr const char* MissingStubText = "缺少文件 HeadFile.hdf,程序终止运行!  ";
  static constexpr const char* MissingStubCaption = "提示";
  static constexpr const char* StartPrompt = "点击确定按钮开始屏幕录像\t";
  static constexpr const char* PausePrompt = "屏幕录像已经暂停\t";
  static constexpr const char* NoAreaChooserText =
      "此桌面无法在屏幕上选择录制范围,请选择主屏幕、全部显示器或一个显示器。";

  // What the bar works with; the pointers may be null where a platform lacks the part.
  struct Parts {
    ScreenSource* screen = nullptr;
    TickClock* clock = nullptr;
    ClickSource* clickSource = nullptr;
    GlobalHotKeys* hotKeys = nullptr;
    std::function<std::unique_ptr<Microphone>()> createMicrophone;
    std::string executablePath;  // full path of the program
    // Where recordings go while the dialog's folder field shows its placeholder; empty: the
    // program's own folder. An installed program cannot write there, so it names another.
    std::string recordingsFolder;
    std::string optionsPath;  // the options file
    std::string stubPath = "HeadFile.hdf";
    // Why clicks cannot be marked on this desktop (Wayland): the dialog's click box says so.
    // Empty where they can.
    std::string clicksUnseen;
    std::function<LocalDateTime()> now = [] { return LocalDateTime::Now(); };
    // The overlay on which an area is drawn or a window picked before a recording; null where
    // the desktop cannot show one.
    AreaChooser* areaChooser = nullptr;
    // The monitors the dialog offers, as they are now; none where the platform cannot tell.
    std::function<std::vector<Monitor>()> listMonitors;
    // What the session records of the area chosen (a screen cast: its picker's stream for a
    // monitor or window); unset, the area itself.
    std::function<CaptureArea(const CaptureArea&)> areaForSession;
  };

  BarController(BarView& view, Parts parts);
  ~BarController() override;
  BarController(const BarController&) = delete;
  BarController& operator=(const BarController&) = delete;

  // What the view forwards. A command that fails says so in an error message.
  void OnWindowCreated();
  void OnWindowClosing();
  void OnStart();  // start from the settings dialog, or resume
  void OnPause();
  void OnStop();
  void OnExit();
  void OnHideToTray();
  void OnAbout();
  void OnFrameTimer();
  void OnMenuAboutToShow();
  void OnTrayClicked(TrayClick click);
  void OnDragPress(bool leftButton, int32_t x, int32_t y);
  void OnDragMove(int32_t x, int32_t y);
  void OnDragRelease();
  void OnHotKey(HotKeyAction action);
  // A word from `quorvane --command`: acts as the matching hot key, prompts included, but also
  // without hot keys; `start` on an idle bar opens the settings dialog as the Start button does.
  void OnRemoteCommand(RemoteCommand command);

  // An error message with the program's title.
  void ShowError(const std::string& text);

  // RecorderListener
  void OnStateChanged(RecorderState state) override;
  void OnFrameWritten(int64_t fileBytes, int32_t nominalMs) override;
  void OnSoundProblem(const std::string& message) override;
  void OnScreenProblem(const std::string& message) override;
  void OnRecordedWindowClosed() override;
  std::unique_ptr<Microphone> CreateMicrophone() override;

  Recorder& GetRecorder() { return *recorder_; }
  const RecorderOptions& Options() const { return options_; }
  const std::string& OptionsPath() const { return optionsFile_.Path(); }
  RecorderState TrayIcon() const { return trayIcon_; }
  bool HotKeysRegistered() const { return hotKeysRegistered_; }
  bool Dragging() const { return dragging_; }
  const std::string& SizeReadout() const { return sizeReadout_; }
  const std::string& TimeReadout() const { return timeReadout_; }

 private:
  template <class F>
  void Guarded(F&& command);
  void StartFromDialog();
  // After OK: what the dialog's choices record, on the overlay first where they ask for it, set
  // for the recording. False when the overlay was cancelled.
  bool AreaChosen(const SettingsDialog& dialog);
  // What `chosen` records, after the overlay where it asks for it (the area drawn there becomes
  // the last one); nothing when the user cancelled it.
  std::optional<CaptureArea> AreaToRecord(const RecorderOptions& chosen);
  std::string DefaultFolder() const;
  void RegisterHotKeys();
  void UnregisterHotKeys();
  void RunKeyAction(HotKeyAction action);
  // The stop prompt for the recording just finished.
  std::string StopPromptText() const;

  BarView& view_;
  Parts parts_;
  std::unique_ptr<Recorder> recorder_;
  OptionsFile optionsFile_;
  RecorderOptions options_;

  RecorderState trayIcon_ = RecorderState::Idle;  // the picture the tray icon shows, or would
  bool trayShown_ = false;
  bool closing_ = false;

  bool dragging_ = false;
  int32_t dragX_ = 0, dragY_ = 0;

  bool hotKeysRegistered_ = false;
  uint64_t lastWindow_ = 0;  // the window picked last in this run, recorded again without asking

  // The readouts keep the last recording's values after its stop; the stop prompt reads them.
  std::string sizeReadout_ = "0KB";
  std::string timeReadout_ = "00:00:00";
};

}  // namespace quorvane
