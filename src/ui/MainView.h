#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "recorder/RecorderState.h"

namespace quorvane {

class SetView;

// The items of PopupMenu1, top to bottom; separators are N1 and N7.
enum class MenuItem { About1, N2, N4, N3, Exit1 };

// What the bar's logic (TFrmMain) needs of its window: a toolkit draws and forwards, the logic
// decides. Buttons are numbered as SpeedButton1 (Start), 2 (Pause), 3 (Stop).
class MainView {
 public:
  virtual ~MainView() = default;

  // The Start/Pause/Stop group: exactly one is down.
  virtual void SetButtonDown(int speedButton) = 0;

  virtual void SetBarVisible(bool visible) = 0;
  virtual void BringToForeground() = 0;
  virtual int32_t BarLeft() const = 0;
  virtual int32_t BarTop() const = 0;
  virtual void MoveBar(int32_t left, int32_t top) = 0;

  // The tray icon: shown with the state's picture and the tip, its picture changed, removed.
  virtual void TrayAdd(RecorderState icon) = 0;
  virtual void TrayModify(RecorderState icon) = 0;
  virtual void TrayDelete() = 0;

  virtual void SetMenuItemEnabled(MenuItem item, bool enabled) = 0;
  // The key shown beside the item; 0 shows none.
  virtual void SetMenuItemShortCut(MenuItem item, uint16_t shortCut) = 0;
  // PopupMenu1 at the cursor; PopupMenu1Popup runs first.
  virtual void PopupAtCursor() = 0;

  virtual void SetTimerInterval(int32_t ms) = 0;
  virtual void SetTimerEnabled(bool enabled) = 0;
  virtual void SetReadouts(const std::string& sizeText, const std::string& timeText) = 0;

  // A modal message box owned by the bar; a "\r" in the text breaks the line. Returns IDOK,
  // IDYES or IDNO.
  virtual int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) = 0;

  // A new settings dialog, owned by the bar, for one use.
  virtual std::unique_ptr<SetView> CreateSettingsDialog() = 0;

  // Closes the window: FormClose runs, then the program ends.
  virtual void CloseWindow() = 0;
};

}  // namespace quorvane
