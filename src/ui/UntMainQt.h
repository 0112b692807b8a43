#pragma once
#include <QSystemTrayIcon>
#include <QWidget>
#include <array>
#include <memory>

#include "ui/MainView.h"
#include "ui/UntMain.h"

class QButtonGroup;
class QFrame;
class QLabel;
class QMenu;
class QAction;
class QTimer;
class QToolButton;

namespace quorvane {

// The bar's window: a borderless 285x32 strip of Qt widgets at the designed places, the tray
// icon and the popup menu. It owns the logic (TFrmMain) and forwards every event to it.
class TFrmMainQt final : public QWidget, public MainView {
 public:
  explicit TFrmMainQt(TFrmMain::Parts parts);
  ~TFrmMainQt() override;

  TFrmMain& Logic() { return *logic_; }
  // Hands a hotkey to WMHotKey through the event loop, as a posted message would arrive.
  void PostHotKey(int32_t id);

  // MainView
  void SetButtonDown(int speedButton) override;
  void SetBarVisible(bool visible) override;
  void BringToForeground() override;
  int32_t BarLeft() const override;
  int32_t BarTop() const override;
  void MoveBar(int32_t left, int32_t top) override;
  void TrayAdd(RecorderState icon) override;
  void TrayModify(RecorderState icon) override;
  void TrayDelete() override;
  void SetMenuItemEnabled(MenuItem item, bool enabled) override;
  void SetMenuItemShortCut(MenuItem item, uint16_t shortCut) override;
  void PopupAtCursor() override;
  void SetTimerInterval(int32_t ms) override;
  void SetTimerEnabled(bool enabled) override;
  void SetReadouts(const std::string& sizeText, const std::string& timeText) override;
  int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) override;
  std::unique_ptr<SetView> CreateSettingsDialog() override;
  void CloseWindow() override;

  QFrame *Panel1, *Panel2;
  QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5,
      *SpeedButton6;
  QButtonGroup* Group1;
  QLabel *Label1, *Label2;
  QMenu* PopupMenu1;
  QAction *About1, *N2, *N4, *N3, *Exit1;
  QTimer* Timer1;
  QSystemTrayIcon* Tray;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QAction* Item(MenuItem item) const;
  static QString Caption(MenuItem item);
  std::array<QIcon, 3> trayIcons_;
  std::unique_ptr<TFrmMain> logic_;
};

}  // namespace quorvane
