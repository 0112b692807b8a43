#pragma once
#include <QSystemTrayIcon>
#include <QWidget>
#include <array>
#include <memory>

#include "app/BarController.h"
#include "app/BarView.h"

class QButtonGroup;
class QFrame;
class QLabel;
class QMenu;
class QAction;
class QTimer;
class QToolButton;

namespace quorvane {

// The bar's window: a borderless 285x32 strip of Qt widgets at the designed places, the tray
// icon and the popup menu. It owns the logic (BarController) and forwards every event to it.
class BarWindowQt final : public QWidget, public BarView {
 public:
  explicit BarWindowQt(BarController::Parts parts);
  ~BarWindowQt() override;

  BarController& Logic() { return *logic_; }
  // Hands a hot key to the logic through the event loop, as the hot key service would.
  void PostHotKey(HotKeyAction action);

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

  // The widgets, for the tests that drive the window as a user would.
  struct Widgets {
    QFrame* panel;                                        // the whole bar; dragging it moves the bar
    QFrame* readoutPanel;                                 // the black field with the time and size
    QToolButton *startButton, *pauseButton, *stopButton;  // one of them is shown pressed
    QToolButton *hideButton, *exitButton, *aboutButton;
    QButtonGroup* recordButtons;
    QLabel *sizeLabel, *timeLabel;
    QMenu* menu;
    QAction *aboutAction, *startAction, *pauseAction, *stopAction, *exitAction;
    QTimer* frameTimer;
    QSystemTrayIcon* tray;
  } ui{};

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QAction* Action(BarCommand item) const;
  static QString Caption(BarCommand item);
  std::array<QIcon, 3> trayIcons_;
  std::unique_ptr<BarController> logic_;
};

}  // namespace quorvane
