#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/BarPlace.h"
#include "app/HotKey.h"
#include "recorder/RecorderState.h"

namespace quorvane {

class SettingsDialogView;

// The commands of the bar's popup menu, top to bottom (a separator after About and after Stop).
enum class BarCommand { About, Start, Pause, Stop, Exit };
// The Start/Pause/Stop group: exactly one of them is shown pressed.
enum class BarButton { Start, Pause, Stop };
enum class MessageKind { Error, Warning, Information };
// A click on the tray icon: the primary button shows the bar, the context button the menu.
enum class TrayClick { Primary, Context };

// What the bar's logic (BarController) needs of its window: a toolkit draws and forwards, the
// logic decides.
class BarView {
 public:
  virtual ~BarView() = default;

  virtual void ShowPressedButton(BarButton button) = 0;

  virtual void SetBarVisible(bool visible) = 0;
  virtual void BringToForeground() = 0;
  virtual BarPlace Place() const = 0;
  virtual void MoveBar(BarPlace place) = 0;
  // Whether a bar placed there would show on one of the screens as they are now.
  virtual bool PlaceIsOnScreen(BarPlace place) const = 0;

  // The tray icon: shown with the state's picture and the tip, its picture changed, removed.
  virtual void ShowTrayIcon(RecorderState icon) = 0;
  virtual void ChangeTrayIcon(RecorderState icon) = 0;
  virtual void RemoveTrayIcon() = 0;

  virtual void SetMenuCommandEnabled(BarCommand command, bool enabled) = 0;
  // The key shown beside the command; no key shows none.
  virtual void SetMenuCommandHotKey(BarCommand command, const HotKey& key) = 0;
  // The popup menu at the pointer; OnMenuAboutToShow runs first.
  virtual void ShowMenuAtPointer() = 0;

  virtual void SetFrameInterval(int32_t ms) = 0;
  virtual void SetFrameTimerRunning(bool running) = 0;
  virtual void SetReadouts(const std::string& sizeText, const std::string& timeText) = 0;

  // A modal message owned by the bar; a "\r" in the text breaks the line. `onTop`: above every
  // other window, for messages about a recording the bar may be hidden from.
  virtual void ShowMessage(const std::string& text, const std::string& caption, MessageKind kind, bool onTop) = 0;
  // A modal warning with Yes and No, above every other window; true for Yes.
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;

  // A new settings dialog, owned by the bar, for one use.
  virtual std::unique_ptr<SettingsDialogView> CreateSettingsDialog() = 0;

  // Closes the window: OnWindowClosing runs, then the program ends.
  virtual void CloseWindow() = 0;
};

}  // namespace quorvane
