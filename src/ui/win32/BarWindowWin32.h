#pragma once
// The bar's window on the Win32 API: a borderless 285x32 strip with the Start, Pause and Stop
// buttons, the black readout field, Minimise and Exit, their tooltips, the popup menu, the frame
// timer and the tray icon. It owns the logic (BarController) and forwards every event to it.
#include <windows.h>

#include <memory>
#include <string>

#include "app/BarController.h"
#include "app/BarView.h"
#include "ui/win32/TrayIconWin32.h"

namespace quorvane {

class BarWindowWin32 final : public BarView {
 public:
  static constexpr const wchar_t* WindowClass = L"QuorvaneBar";
  // The design at 96 dots per inch; the bar scales it to its monitor's DPI.
  static constexpr int Width = 285;
  static constexpr int Height = 32;
  // Messages the bar understands besides the system's.
  static constexpr UINT HotKeyMessage = WM_APP + 1;  // wParam: the HotKeyAction
  // Control and menu ids, also for tests that drive the window by its messages.
  enum ControlId : int {
    StartButtonId = 201,
    PauseButtonId,
    StopButtonId,
    HideButtonId,
    ExitButtonId,
    AboutButtonId,
    AboutItemId = 301,
    StartItemId,
    PauseItemId,
    StopItemId,
    ExitItemId,
  };

  // Creates the window (not yet shown) and its logic; throws std::runtime_error when it cannot.
  explicit BarWindowWin32(BarController::Parts parts);
  ~BarWindowWin32() override;
  BarWindowWin32(const BarWindowWin32&) = delete;
  BarWindowWin32& operator=(const BarWindowWin32&) = delete;

  void Show();
  HWND Window() const { return window_; }
  BarController& Logic() { return *logic_; }
  // Hands a hot key to the logic through the bar's own message queue.
  void PostHotKey(HotKeyAction action);

  // What the tests read of the window.
  struct Controls {
    HWND startButton, pauseButton, stopButton, hideButton, exitButton, aboutButton;
    HWND readoutPanel, timeLabel, sizeLabel;
    HWND toolTips;
    HMENU menu;
  };
  const Controls& GetControls() const { return ui_; }
  BarButton PressedButton() const { return pressed_; }
  unsigned Dpi() const { return dpi_; }
  const TrayIconWin32& Tray() const { return *tray_; }

  // BarView
  void ShowPressedButton(BarButton button) override;
  void SetBarVisible(bool visible) override;
  void BringToForeground() override;
  BarPlace Place() const override;
  void MoveBar(BarPlace place) override;
  bool PlaceIsOnScreen(BarPlace place) const override;
  void ShowTrayIcon(RecorderState icon) override;
  void ChangeTrayIcon(RecorderState icon) override;
  void RemoveTrayIcon() override;
  void SetMenuCommandEnabled(BarCommand command, bool enabled) override;
  void SetMenuCommandHotKey(BarCommand command, const HotKey& key) override;
  void ShowMenuAtPointer() override;
  void SetFrameInterval(int32_t ms) override;
  void SetFrameTimerRunning(bool running) override;
  void SetReadouts(const std::string& sizeText, const std::string& timeText) override;
  void ShowMessage(const std::string& text, const std::string& caption, MessageKind kind, bool onTop) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  std::unique_ptr<SettingsDialogView> CreateSettingsDialog() override;
  void CloseWindow() override;

 private:
  static LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ReadoutProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static void RegisterClasses();
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  HWND MakeButton(int id, int left, int width, const wchar_t* hint);
  void OnCommand(int id);
  void DrawButton(const DRAWITEMSTRUCT& item);
  void Paint();
  void SetLabel(HWND label, const std::string& text);
  int Scaled(int designPx) const { return MulDiv(designPx, static_cast<int>(dpi_), 96); }
  // The font, the controls' places and the window's size for `dpi`.
  void ApplyDpi(unsigned dpi);

  HWND window_ = nullptr;
  Controls ui_{};
  HFONT font_ = nullptr;
  unsigned dpi_ = 96;
  std::string sizeText_ = "0KB", timeText_ = "00:00:00";
  bool balloonShown_ = false;
  UINT taskbarCreated_ = 0;
  std::unique_ptr<TrayIconWin32> tray_;
  BarButton pressed_ = BarButton::Stop;
  int32_t frameIntervalMs_ = 166;
  bool frameTimerRunning_ = false;
  bool destroyed_ = false;
  std::unique_ptr<BarController> logic_;
};

}  // namespace quorvane
