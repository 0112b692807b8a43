/*
 * Shows the recorder's control bar with its tray icon and popup menu, and translates between Qt
 * and the BarController it owns. Clicks, menu choices, drags and timer ticks become calls on the
 * controller, which answers through the BarView overrides that change the widgets. The constructor
 * builds the widgets, then the controller, then the connections, and calls OnWindowCreated last,
 * so that calls in either direction find their target. Destruction ends the controller first for
 * the same reason.
 */
#include "ui/qt/BarWindowQt.h"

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
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include "app/BarTexts.h"
#include "ui/qt/GlyphsQt.h"
#include "ui/qt/SettingsDialogQt.h"

namespace quorvane {
namespace {

// Buttons are 22 pixels wide, so lefts of 5, 27 and 49 put the three recording buttons edge to
// edge. Without a focus policy a click does not move the keyboard focus to them.
QToolButton* MakeButton(QWidget* parent, GlyphsQt::Glyph glyph, const char* hint, int left, bool flat) {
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

BarWindowQt::BarWindowQt(BarController::Parts parts) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setWindowTitle(QString::fromUtf8(BarController::AppTitle));
  setFixedSize(285, 32);
  setWindowIcon(GlyphsQt::TrayIcon(RecorderState::Idle));
  // The hints show while the pointer rests on a button, also when the bar is not the active window.
  setAttribute(Qt::WA_AlwaysShowToolTips, true);

  ui.panel = new QFrame(this);
  ui.panel->setGeometry(0, 0, 285, 32);
  ui.panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  ui.panel->setLineWidth(1);
  // The panel covers the whole window and so receives the mouse events first; the filter turns
  // them into dragging.
  ui.panel->installEventFilter(this);

  ui.startButton = MakeButton(ui.panel, GlyphsQt::Glyph::Start, BarTexts::StartHint, 5, true);
  ui.pauseButton = MakeButton(ui.panel, GlyphsQt::Glyph::Pause, BarTexts::PauseHint, 27, true);
  ui.stopButton = MakeButton(ui.panel, GlyphsQt::Glyph::Stop, BarTexts::StopHint, 49, true);
  ui.recordButtons = new QButtonGroup(this);
  // Checking one button releases the others, which keeps a single one pressed.
  ui.recordButtons->setExclusive(true);
  int id = 0;
  for (QToolButton* button : {ui.startButton, ui.pauseButton, ui.stopButton}) {
    button->setCheckable(true);
    ui.recordButtons->addButton(button, id++);  // the ids are BarButton's values
  }
  ui.stopButton->setChecked(true);

  ui.readoutPanel = new QFrame(ui.panel);
  ui.readoutPanel->setGeometry(77, 5, 151, 22);
  ui.readoutPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  ui.readoutPanel->setLineWidth(1);
  QPalette black = ui.readoutPanel->palette();
  black.setColor(QPalette::Window, Qt::black);
  black.setColor(QPalette::WindowText, Qt::white);
  ui.readoutPanel->setPalette(black);
  // A child widget does not fill its own background by default, so the black would not show
  // without this.
  ui.readoutPanel->setAutoFillBackground(true);
  ui.timeLabel = new QLabel("00:00:00", ui.readoutPanel);
  ui.timeLabel->move(8, 5);
  // The labels are in no layout, so they take the size of their text only when told to.
  ui.timeLabel->adjustSize();
  ui.sizeLabel = new QLabel("0KB", ui.readoutPanel);
  ui.sizeLabel->move(80, 5);
  ui.sizeLabel->adjustSize();

  ui.hideButton = MakeButton(ui.panel, GlyphsQt::Glyph::Minimise, BarTexts::HideHint, 232, false);
  ui.exitButton = MakeButton(ui.panel, GlyphsQt::Glyph::Exit, BarTexts::ExitHint, 254, false);
  ui.aboutButton = MakeButton(ui.panel, GlyphsQt::Glyph::About, BarTexts::AboutHint, 0, false);
  // With no area the button cannot be hit by the mouse; users reach About through the menu.
  ui.aboutButton->setGeometry(0, 0, 0, 0);

  ui.menu = new QMenu(this);
  ui.aboutAction = ui.menu->addAction(Caption(BarCommand::About));
  ui.menu->addSeparator();
  ui.startAction = ui.menu->addAction(Caption(BarCommand::Start));
  ui.pauseAction = ui.menu->addAction(Caption(BarCommand::Pause));
  ui.stopAction = ui.menu->addAction(Caption(BarCommand::Stop));
  ui.menu->addSeparator();
  ui.exitAction = ui.menu->addAction(Caption(BarCommand::Exit));

  ui.frameTimer = new QTimer(this);
  // Qt's default coarse timer may be off by about 5 percent, which would make the frame spacing
  // uneven.
  ui.frameTimer->setTimerType(Qt::PreciseTimer);

  // The tray functions index this array with the RecorderState value, so the order here must match
  // the enumeration.
  trayIcons_ = {GlyphsQt::TrayIcon(RecorderState::Idle), GlyphsQt::TrayIcon(RecorderState::Recording),
                GlyphsQt::TrayIcon(RecorderState::Paused)};
  ui.tray = new QSystemTrayIcon(trayIcons_[0], this);
  ui.tray->setToolTip(QString::fromUtf8(BarController::VersionText));

  // Comes after the widgets, since the controller receives this window as its view. The parts are
  // moved into it and are not usable here afterwards.
  logic_ = std::make_unique<BarController>(*this, std::move(parts));
  // The lambdas below hold this plain pointer, so logic_ must not be replaced while the window is
  // in use.
  BarController* logic = logic_.get();

  connect(ui.startButton, &QToolButton::clicked, this, [logic] { logic->OnStart(); });
  connect(ui.pauseButton, &QToolButton::clicked, this, [logic] { logic->OnPause(); });
  connect(ui.stopButton, &QToolButton::clicked, this, [logic] { logic->OnStop(); });
  connect(ui.exitButton, &QToolButton::clicked, this, [logic] { logic->OnExit(); });
  connect(ui.hideButton, &QToolButton::clicked, this, [logic] { logic->OnHideToTray(); });
  connect(ui.aboutButton, &QToolButton::clicked, this, [logic] { logic->OnAbout(); });
  connect(ui.aboutAction, &QAction::triggered, this, [logic] { logic->OnAbout(); });
  connect(ui.startAction, &QAction::triggered, this, [logic] { logic->OnStart(); });
  connect(ui.pauseAction, &QAction::triggered, this, [logic] { logic->OnPause(); });
  connect(ui.stopAction, &QAction::triggered, this, [logic] { logic->OnStop(); });
  connect(ui.exitAction, &QAction::triggered, this, [logic] { logic->OnExit(); });
  connect(ui.menu, &QMenu::aboutToShow, this, [logic] { logic->OnMenuAboutToShow(); });
  connect(ui.frameTimer, &QTimer::timeout, this, [logic] { logic->OnFrameTimer(); });
  connect(ui.tray, &QSystemTrayIcon::activated, this, [logic](QSystemTrayIcon::ActivationReason reason) {
    // Only a plain click and a context request are forwarded; double and middle clicks do nothing.
    if (reason == QSystemTrayIcon::Trigger) logic->OnTrayClicked(TrayClick::Primary);
    if (reason == QSystemTrayIcon::Context) logic->OnTrayClicked(TrayClick::Context);
  });

  logic_->OnWindowCreated();
}

BarWindowQt::~BarWindowQt() {
  // The logic stops a recording still running while the widgets it reports to still exist.
  logic_.reset();
}

// Returns at once; the action runs later in the window's thread. A call still queued when the
// window is destroyed is dropped.
void BarWindowQt::PostHotKey(HotKeyAction action) {
  QMetaObject::invokeMethod(
      this, [this, action] { logic_->OnHotKey(action); }, Qt::QueuedConnection);
}

bool BarWindowQt::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui.panel) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        // The position is relative to the panel, which sits at 0,0 and therefore shares the
        // window's coordinates. The controller is told which button was pressed, since the filter
        // forwards all of them.
        auto* mouse = static_cast<QMouseEvent*>(event);
        QPoint at = mouse->position().toPoint();
        logic_->OnDragPress(mouse->button() == Qt::LeftButton, at.x(), at.y());
        return true;
      }
      // Mouse tracking is off by default, so moves arrive only while a button is held.
      case QEvent::MouseMove: {
        QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        logic_->OnDragMove(at.x(), at.y());
        return true;
      }
      case QEvent::MouseButtonRelease: logic_->OnDragRelease(); return true;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void BarWindowQt::closeEvent(QCloseEvent* event) {
  // The controller does its closing work first, before the event loop is told to quit.
  logic_->OnWindowClosing();
  event->accept();
  QApplication::quit();
}

void BarWindowQt::ShowPressedButton(BarButton pressed) {
  // setChecked does not emit clicked, so showing a state does not run the command behind the
  // button. An id without a button is ignored.
  if (QAbstractButton* button = ui.recordButtons->button(static_cast<int>(pressed))) button->setChecked(true);
}

void BarWindowQt::SetBarVisible(bool visible) {
  // Without a tray host the icon could never bring the bar back: it is minimised instead.
  if (!visible && !QSystemTrayIcon::isSystemTrayAvailable()) {
    showMinimized();
    return;
  }
  // A bar minimised by the branch above needs showNormal, because setVisible alone would leave it
  // minimised.
  if (visible && isMinimized()) showNormal();
  setVisible(visible);
}

void BarWindowQt::BringToForeground() {
  // A bar hidden in the tray stays hidden: this call only raises one that is already shown.
  if (!isVisible()) return;
  raise();
  activateWindow();
}

BarPlace BarWindowQt::Place() const { return {x(), y()}; }
void BarWindowQt::MoveBar(BarPlace place) { move(place.Left, place.Top); }

bool BarWindowQt::PlaceIsOnScreen(BarPlace place) const {
  // Enough of the bar to grab it by: its buttons' strip must lie on a screen.
  const QRect grip(place.Left, place.Top, 80, 32);
  // At least 40 of the 80 pixels must lie on one screen; widths on two screens are not added up.
  // If the usable area starts at x = 0, a left of -40 passes and -41 leaves 39 and fails.
  // Vertically a single shared row is enough, as rectangles that do not meet give width 0.
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->availableGeometry().intersected(grip).width() >= 40) return true;
  return false;
}

void BarWindowQt::ShowTrayIcon(RecorderState icon) {
  // The icon is set before show, so the tray never displays the previous state first.
  ui.tray->setIcon(trayIcons_[size_t(icon)]);
  ui.tray->show();
}

void BarWindowQt::ChangeTrayIcon(RecorderState icon) { ui.tray->setIcon(trayIcons_[size_t(icon)]); }
void BarWindowQt::RemoveTrayIcon() { ui.tray->hide(); }

QAction* BarWindowQt::Action(BarCommand item) const {
  switch (item) {
    case BarCommand::About: return ui.aboutAction;
    case BarCommand::Start: return ui.startAction;
    case BarCommand::Pause: return ui.pauseAction;
    case BarCommand::Stop: return ui.stopAction;
    case BarCommand::Exit: return ui.exitAction;
  }
  // Reached only by a value outside the enumeration. The callers use the result without a test, so
  // they must pass one of the five commands.
  return nullptr;
}

QString BarWindowQt::Caption(BarCommand item) { return QString::fromUtf8(BarTexts::MenuCommand(item)); }

void BarWindowQt::SetMenuCommandEnabled(BarCommand item, bool enabled) { Action(item)->setEnabled(enabled); }

void BarWindowQt::SetMenuCommandHotKey(BarCommand item, const HotKey& key) {
  // The text after a tab is shown as the item's key, without making it a key of this window.
  QString text = Caption(item);
  if (key.IsSet()) text += "\t" + QString::fromStdString(HotKeyText(key));
  Action(item)->setText(text);
}

// popup returns without waiting for a choice. Its aboutToShow signal gives the controller the
// chance to update the entries first.
void BarWindowQt::ShowMenuAtPointer() { ui.menu->popup(QCursor::pos()); }

// On a running timer this restarts the wait with the new interval.
void BarWindowQt::SetFrameInterval(int32_t ms) { ui.frameTimer->setInterval(ms); }

void BarWindowQt::SetFrameTimerRunning(bool running) {
  if (running)
    ui.frameTimer->start();
  else
    ui.frameTimer->stop();
}

void BarWindowQt::SetReadouts(const std::string& sizeText, const std::string& timeText) {
  ui.sizeLabel->setText(QString::fromStdString(sizeText));
  // Without resizing, a longer text such as "1024KB" in place of "0KB" would be cut off.
  ui.sizeLabel->adjustSize();
  ui.timeLabel->setText(QString::fromStdString(timeText));
  ui.timeLabel->adjustSize();
}

namespace {
int Exec(QMessageBox& box, const std::string& text, const std::string& caption, bool onTop) {
  QString body = QString::fromStdString(text);
  // A carriage return serves as a line break in these texts: "a\rb" appears on two lines.
  body.replace('\r', '\n');
  box.setWindowTitle(QString::fromStdString(caption));
  box.setText(body);
  // Keeps characters such as "<" literal, where Qt might otherwise take the text for rich text.
  box.setTextFormat(Qt::PlainText);
  // Must precede exec, since changing window flags hides a widget that is already shown.
  if (onTop) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // exec runs its own event loop, so timer ticks and queued hot keys still reach the controller
  // while the box is open.
  return box.exec();
}
}  // namespace

void BarWindowQt::ShowMessage(const std::string& text, const std::string& caption, MessageKind kind, bool onTop) {
  QMessageBox box(this);
  switch (kind) {
    case MessageKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageKind::Information: box.setIcon(QMessageBox::Information); break;
  }
  box.setStandardButtons(QMessageBox::Ok);
  Exec(box, text, caption, onTop);
}

bool BarWindowQt::AskYesNo(const std::string& text, const std::string& caption) {
  QMessageBox box(this);
  box.setIcon(QMessageBox::Warning);
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  // Closing the box without choosing Yes counts as No.
  return Exec(box, text, caption, true) == QMessageBox::Yes;
}

std::unique_ptr<SettingsDialogView> BarWindowQt::CreateSettingsDialog() {
  return std::make_unique<SettingsDialogQt>(this);
}

// close sends a close event, so this takes the same path through closeEvent as a user closing the
// window.
void BarWindowQt::CloseWindow() { close(); }

}  // namespace quorvane
