/*
 * Builds the bar from Qt widgets and connects it with its logic in both directions. Signals of
 * buttons, menu, timer and tray icon call the handlers of TFrmMain, which answers through the
 * MainView methods implemented here, often while the handler is still running. The constructor
 * makes the widgets before the logic and calls FormCreate last, because that already sets the
 * position, timer interval, buttons and readouts; the destructor drops the logic first. Closing
 * runs through closeEvent, which lets the logic finish before the application quits.
 */
#include "ui/UntMainQt.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include "ui/GlyphsQt.h"
#include "ui/MessageBoxFlags.h"
#include "ui/ShortCut.h"
#include "ui/UntSetQt.h"

namespace quorvane {
namespace {

// The parent owns the button. Without focus, a click leaves the keyboard where it was; flat draws
// the frame only while the pointer is over the button.
QToolButton* MakeButton(QWidget* parent, GlyphsQt::Glyph glyph, const char* hint, int left,
                        bool flat) {
  auto* button = new QToolButton(parent);
  button->setGeometry(left, 5, 22, 22);
  button->setIcon(GlyphsQt::Icon(glyph));
  button->setIconSize(QSize(16, 16));
  button->setToolTip(QString::fromUtf8(hint));
  button->setAutoRaise(flat);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

TFrmMainQt::TFrmMainQt(TFrmMain::Parts parts) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setWindowTitle(QString::fromUtf8(TFrmMain::AppTitle));
  setFixedSize(285, 32);
  setWindowIcon(GlyphsQt::TrayIcon(RecorderState::Idle));
  // The hints show while the pointer rests on a button, also when the bar is not the active window.
  setAttribute(Qt::WA_AlwaysShowToolTips, true);

  Panel1 = new QFrame(this);
  Panel1->setGeometry(0, 0, 285, 32);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setLineWidth(1);
  Panel1->installEventFilter(this);

  SpeedButton1 = MakeButton(Panel1, GlyphsQt::Glyph::Start, "开始录像", 5, true);
  SpeedButton2 = MakeButton(Panel1, GlyphsQt::Glyph::Pause, "暂停录象", 27, true);
  SpeedButton3 = MakeButton(Panel1, GlyphsQt::Glyph::Stop, "停止录像", 49, true);
  // The ids 1 to 3 are the numbers SetButtonDown takes. A click checks its button before the logic
  // runs, so the logic has to put button 3 down again when the start dialog is cancelled.
  Group1 = new QButtonGroup(this);
  Group1->setExclusive(true);
  int id = 1;
  for (QToolButton* button : {SpeedButton1, SpeedButton2, SpeedButton3}) {
    button->setCheckable(true);
    Group1->addButton(button, id++);
  }
  SpeedButton3->setChecked(true);

  Panel2 = new QFrame(Panel1);
  Panel2->setGeometry(77, 5, 151, 22);
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel2->setLineWidth(1);
  QPalette black = Panel2->palette();
  black.setColor(QPalette::Window, Qt::black);
  black.setColor(QPalette::WindowText, Qt::white);
  Panel2->setPalette(black);
  // A child widget does not paint its palette's window colour by itself; without this the panel's
  // background would show instead of black. The labels inherit the white text.
  Panel2->setAutoFillBackground(true);
  Label2 = new QLabel("00:00:00", Panel2);
  Label2->move(8, 5);
  Label2->adjustSize();
  Label1 = new QLabel("0KB", Panel2);
  Label1->move(80, 5);
  Label1->adjustSize();

  SpeedButton5 = MakeButton(Panel1, GlyphsQt::Glyph::Minimise, "最小化Vandrel精简录象设备", 232, false);
  SpeedButton4 = MakeButton(Panel1, GlyphsQt::Glyph::Exit, "退出Vandrel精简录象设备", 254, false);
  SpeedButton6 = MakeButton(Panel1, GlyphsQt::Glyph::About, "关于Vandrel精简录象设备", 0, false);
  SpeedButton6->setGeometry(0, 0, 0, 0);

  // The order, separators included, has to match TFrmMain::MenuPosition, from 0 for About1 to 6
  // for Exit1.
  PopupMenu1 = new QMenu(this);
  About1 = PopupMenu1->addAction(Caption(MenuItem::About1));
  PopupMenu1->addSeparator();
  N2 = PopupMenu1->addAction(Caption(MenuItem::N2));
  N4 = PopupMenu1->addAction(Caption(MenuItem::N4));
  N3 = PopupMenu1->addAction(Caption(MenuItem::N3));
  PopupMenu1->addSeparator();
  Exit1 = PopupMenu1->addAction(Caption(MenuItem::Exit1));

  Timer1 = new QTimer(this);
  // A coarse timer may be off by about 5 percent, some 8 ms at an interval of 166 ms.
  Timer1->setTimerType(Qt::PreciseTimer);

  // TrayAdd and TrayModify index this array with the value of RecorderState, so the order must
  // follow that enum.
  trayIcons_ = {GlyphsQt::TrayIcon(RecorderState::Idle), GlyphsQt::TrayIcon(RecorderState::Recording),
                GlyphsQt::TrayIcon(RecorderState::Paused)};
  Tray = new QSystemTrayIcon(trayIcons_[0], this);
  Tray->setToolTip(QString::fromUtf8(TFrmMain::VersionText));

  logic_ = std::make_unique<TFrmMain>(*this, std::move(parts));
  TFrmMain* logic = logic_.get();

  connect(SpeedButton1, &QToolButton::clicked, this, [logic] { logic->SpeedButton1Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [logic] { logic->SpeedButton2Click(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [logic] { logic->SpeedButton3Click(); });
  connect(SpeedButton4, &QToolButton::clicked, this, [logic] { logic->SpeedButton4Click(); });
  connect(SpeedButton5, &QToolButton::clicked, this, [logic] { logic->SpeedButton5Click(); });
  connect(SpeedButton6, &QToolButton::clicked, this, [logic] { logic->SpeedButton6Click(); });
  connect(About1, &QAction::triggered, this, [logic] { logic->SpeedButton6Click(); });
  connect(N2, &QAction::triggered, this, [logic] { logic->SpeedButton1Click(); });
  connect(N4, &QAction::triggered, this, [logic] { logic->SpeedButton2Click(); });
  connect(N3, &QAction::triggered, this, [logic] { logic->SpeedButton3Click(); });
  connect(Exit1, &QAction::triggered, this, [logic] { logic->SpeedButton4Click(); });
  connect(PopupMenu1, &QMenu::aboutToShow, this, [logic] { logic->PopupMenu1Popup(); });
  connect(Timer1, &QTimer::timeout, this, [logic] { logic->Timer1Timer(); });
  connect(Tray, &QSystemTrayIcon::activated, this, [logic](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) logic->TrayCallback(TFrmMain::TrayLeftButtonUp);
    if (reason == QSystemTrayIcon::Context) logic->TrayCallback(TFrmMain::TrayRightButtonUp);
  });

  logic_->FormCreate();
}

TFrmMainQt::~TFrmMainQt() {
  // The logic stops a recording still running while the widgets it reports to still exist.
  logic_.reset();
}

void TFrmMainQt::PostHotKey(int32_t id) {
  // The window is the context object, so a call still queued when the window is destroyed is
  // dropped instead of run.
  QMetaObject::invokeMethod(this, [this, id] { logic_->WMHotKey(id); }, Qt::QueuedConnection);
}

// Feeds the drag with positions relative to Panel1; returning true ends the event's handling
// there. Moves arrive while a button is held, as mouse tracking is off by default, and the release
// of any button ends the drag.
bool TFrmMainQt::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel1) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QPoint at = mouse->position().toPoint();
        logic_->Panel1MouseDown(mouse->button() == Qt::LeftButton, at.x(), at.y());
        return true;
      }
      case QEvent::MouseMove: {
        QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        logic_->Panel1MouseMove(at.x(), at.y());
        return true;
      }
      case QEvent::MouseButtonRelease:
        logic_->Panel1MouseUp();
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// FormClose comes first because it stops the recording and reads the bar's position. The explicit
// quit ends the program even when the bar was hidden in the tray.
void TFrmMainQt::closeEvent(QCloseEvent* event) {
  logic_->FormClose();
  event->accept();
  QApplication::quit();
}

void TFrmMainQt::SetButtonDown(int speedButton) {
  // setChecked does not emit clicked, so no command runs; the exclusive group releases the button
  // that was down.
  if (QAbstractButton* button = Group1->button(speedButton)) button->setChecked(true);
}

void TFrmMainQt::SetBarVisible(bool visible) {
  // Without a tray host the icon could never bring the bar back: it is minimised instead.
  if (!visible && !QSystemTrayIcon::isSystemTrayAvailable()) {
    showMinimized();
    return;
  }
  // setVisible alone would leave a minimised window minimised.
  if (visible && isMinimized()) showNormal();
  setVisible(visible);
}

void TFrmMainQt::BringToForeground() {
  if (!isVisible()) return;
  raise();
  activateWindow();
}

int32_t TFrmMainQt::BarLeft() const { return x(); }
int32_t TFrmMainQt::BarTop() const { return y(); }
void TFrmMainQt::MoveBar(int32_t left, int32_t top) { move(left, top); }

void TFrmMainQt::TrayAdd(RecorderState icon) {
  Tray->setIcon(trayIcons_[size_t(icon)]);
  Tray->show();
}

void TFrmMainQt::TrayModify(RecorderState icon) { Tray->setIcon(trayIcons_[size_t(icon)]); }
void TFrmMainQt::TrayDelete() { Tray->hide(); }

// Callers use the result without a check, so a new MenuItem needs its case here and in Caption.
QAction* TFrmMainQt::Item(MenuItem item) const {
  switch (item) {
    case MenuItem::About1: return About1;
    case MenuItem::N2: return N2;
    case MenuItem::N4: return N4;
    case MenuItem::N3: return N3;
    case MenuItem::Exit1: return Exit1;
  }
  return nullptr;
}

QString TFrmMainQt::Caption(MenuItem item) {
  switch (item) {
    case MenuItem::About1: return QString::fromUtf8("关于");
    case MenuItem::N2: return QString::fromUtf8("开始");
    case MenuItem::N4: return QString::fromUtf8("暂停");
    case MenuItem::N3: return QString::fromUtf8("停止");
    case MenuItem::Exit1: return QString::fromUtf8("退出");
  }
  return {};
}

void TFrmMainQt::SetMenuItemEnabled(MenuItem item, bool enabled) { Item(item)->setEnabled(enabled); }

// Starts from the bare caption each time, so an earlier key does not pile up and 0 leaves none.
// 0x4078, Ctrl with F9, gives the caption, a tab and "Ctrl+F9".
void TFrmMainQt::SetMenuItemShortCut(MenuItem item, uint16_t shortCut) {
  // The text after a tab is shown as the item's key, without making it a key of this window.
  QString text = Caption(item);
  if (shortCut != 0) text += "\t" + QString::fromStdString(ShortCut::Text(shortCut));
  Item(item)->setText(text);
}

void TFrmMainQt::PopupAtCursor() { PopupMenu1->popup(QCursor::pos()); }

void TFrmMainQt::SetTimerInterval(int32_t ms) { Timer1->setInterval(ms); }

void TFrmMainQt::SetTimerEnabled(bool enabled) {
  if (enabled) Timer1->start();
  else Timer1->stop();
}

void TFrmMainQt::SetReadouts(const std::string& sizeText, const std::string& timeText) {
  Label1->setText(QString::fromStdString(sizeText));
  // The labels are in no layout, so without this a longer text would be cut at the old width.
  Label1->adjustSize();
  Label2->setText(QString::fromStdString(timeText));
  Label2->adjustSize();
}

int TFrmMainQt::MessageBox(const std::string& text, const std::string& caption, uint32_t flags) {
  QString body = QString::fromStdString(text);
  body.replace('\r', '\n');
  QMessageBox box(this);
  box.setWindowTitle(QString::fromStdString(caption));
  box.setText(body);
  // Keeps a file path with angle brackets from being read as rich text.
  box.setTextFormat(Qt::PlainText);
  // Bits 4 to 7 choose the icon and bits 0 to 3 the buttons: MB_YESNO | MB_ICONWARNING is 0x34, so
  // 0x30 picks the warning icon and 4 the Yes and No buttons.
  switch (flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  if ((flags & 0xF) == MB_YESNO) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  if (flags & MB_TOPMOST) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // exec runs a nested event loop: timer ticks and queued hotkeys still arrive, so the logic's
  // state may have changed when the call returns.
  int answer = box.exec();
  if (answer == QMessageBox::Yes) return IDYES;
  if (answer == QMessageBox::No) return IDNO;
  return IDOK;
}

std::unique_ptr<SetView> TFrmMainQt::CreateSettingsDialog() { return std::make_unique<TFrmSetQt>(this); }

void TFrmMainQt::CloseWindow() { close(); }

}  // namespace quorvane
