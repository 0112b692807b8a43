/*
 * Checks the Qt bar and the Qt settings dialog on a live X display, first their exact places and
 * captions, then how they behave under real pointer and key input. Input sent with Xdo travels
 * through the X server and arrives later, so a test either polls with WaitFor for the expected
 * change or runs the event loop with Settle before asserting that nothing changed. The dialog
 * tests build on the bar's fixture and put a SettingsDialog over the Qt view, filled with fixed
 * hot keys and a fixed time. One test needs no window and checks that work posted from a worker
 * thread reaches the GUI thread in order. main creates the QApplication before the tests run,
 * because the widgets and the polling depend on it.
 */
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include "app/IniFile.h"
#include "ui/qt/HotKeyEditQt.h"
#include "ui/qt/QtFixture.h"
#include "ui/qt/UiDispatcherQt.h"

#include <algorithm>
#include <thread>
#include "app/SettingsDialog.h"
#include "ui/qt/SettingsDialogQt.h"

namespace quorvane::test {
namespace {

using BarQtTest = QtBarFixture;

TEST_F(BarQtTest, BarGeometryButtonsAndHints) {
  EXPECT_EQ(window->geometry(), QRect(374, 149, 285, 32));
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
  struct Row {
    QToolButton* button;
    QRect rect;
    const char* hint;
    bool flat;
  };
  // QRect takes x, y, width and height, so the first three buttons touch: 5 + 22 = 27 and 27 + 22
  // = 49. The About button has an empty rectangle but still carries a hint.
  const Row rows[] = {
      {window->ui.startButton, {5, 5, 22, 22}, "开始录像", true},
      {window->ui.pauseButton, {27, 5, 22, 22}, "暂停录象", true},
      {window->ui.stopButton, {49, 5, 22, 22}, "停止录像", true},
      {window->ui.hideButton, {232, 5, 22, 22}, "最小化Vandrel精简录象设备", false},
      {window->ui.exitButton, {254, 5, 22, 22}, "退出Vandrel精简录象设备", false},
      {window->ui.aboutButton, {0, 0, 0, 0}, "关于Vandrel精简录象设备", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.hint);
    EXPECT_EQ(row.button->geometry(), row.rect);
    EXPECT_EQ(row.button->toolTip(), QString::fromUtf8(row.hint));
    EXPECT_EQ(row.button->autoRaise(), row.flat);
  }
  EXPECT_EQ(window->ui.readoutPanel->geometry(), QRect(77, 5, 151, 22));
  EXPECT_EQ(window->ui.readoutPanel->palette().color(QPalette::Window), QColor(Qt::black));
  EXPECT_EQ(window->ui.timeLabel->text(), "00:00:00");
  EXPECT_EQ(window->ui.timeLabel->pos(), QPoint(8, 5));
  EXPECT_EQ(window->ui.sizeLabel->text(), "0KB");
  EXPECT_EQ(window->ui.sizeLabel->pos(), QPoint(80, 5));
  EXPECT_TRUE(window->ui.stopButton->isChecked());
  EXPECT_FALSE(window->ui.tray->isVisible());
}

TEST_F(BarQtTest, ClicksMoveTheDownButtonOfTheGroup) {
  // The middle of the Pause button: 27 + 11 = 38 across and 5 + 11 = 16 down.
  Xdo("mousemove " + At(38, 16) + " click 1");  // Pause
  ASSERT_TRUE(WaitFor([&] { return window->ui.pauseButton->isChecked(); }));
  EXPECT_FALSE(window->ui.startButton->isChecked());
  EXPECT_FALSE(window->ui.stopButton->isChecked());
  // With nothing being recorded, Pause moves the pressed look in the group but leaves the recorder
  // idle.
  EXPECT_EQ(window->Logic().GetRecorder().State(), RecorderState::Idle);
  // No mousemove here, so the click lands where the pointer already rests, on Pause.
  Xdo("click 1");  // the button already down stays down
  Settle();
  EXPECT_TRUE(window->ui.pauseButton->isChecked());
  Xdo("mousemove " + At(60, 16) + " click 1");  // Stop
  ASSERT_TRUE(WaitFor([&] { return window->ui.stopButton->isChecked(); }));
  EXPECT_FALSE(window->ui.pauseButton->isChecked());
}

TEST_F(BarQtTest, DragsByTheFreePanelAreaWithTheLeftButtonOnly) {
  const QPoint start = window->pos();
  // The right button does not drag.
  Xdo("mousemove " + At(2, 16) + " mousedown 3 mousemove_relative --sync 40 30 mouseup 3");
  Settle();
  EXPECT_EQ(window->pos(), start);
  // x = 2 lies left of the first button, which starts at 5, so the press meets the bare panel. The
  // pauses let the press and the first move be handled as separate events.
  Xdo("mousemove " + At(2, 16) + " mousedown 1");
  Settle(100);
  Xdo("mousemove_relative 20 10");
  Settle(100);
  Xdo("mousemove_relative 30 40 mouseup 1");
  // The two relative moves add up: 20 + 30 = 50 across and 10 + 40 = 50 down. The release follows
  // the last move at once, so the drag has to count that move too.
  ASSERT_TRUE(WaitFor([&] { return window->pos() == start + QPoint(50, 50); }, 10000))
      << window->pos().x() << "," << window->pos().y();
  EXPECT_FALSE(window->Logic().Dragging());
  // After the release, moving the mouse moves nothing.
  Xdo("mousemove_relative 25 25");
  Settle();
  EXPECT_EQ(window->pos(), start + QPoint(50, 50));
}

TEST_F(BarQtTest, TrayIconMenuAndClicks) {
  // The fixture waits for a tray host but ignores the result of that wait, so a display without
  // one stops the test here with a clear cause.
  ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
  Xdo("mousemove " + At(243, 16) + " click 1");  // Minimise
  ASSERT_TRUE(WaitFor([&] { return !window->isVisible() && window->ui.tray->isVisible(); }));
  EXPECT_EQ(window->ui.tray->toolTip(), "Quorvane v0.2");
  // The icon's window is reparented into the tray host, so it is addressed by its id.
  QWidget* iconWindow = nullptr;
  // The icon's widget belongs to a private Qt class, so it is recognised by class name among the
  // top-level widgets. The search is repeated because the icon may become visible some time after
  // the bar has gone.
  ASSERT_TRUE(WaitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (QByteArray(w->metaObject()->className()) == "QSystemTrayIconSys" && w->isVisible()) iconWindow = w;
    }
    return iconWindow != nullptr;
  }));
  Settle();
  // With --window, xdotool takes the coordinates relative to that window, so 8 8 is a point inside
  // the icon wherever the tray host puts it.
  const std::string at = "--window " + std::to_string(iconWindow->winId()) + " 8 8";
  Xdo("mousemove " + at + " click 3");
  ASSERT_TRUE(WaitFor([&] { return window->ui.menu->isVisible(); }));
  EXPECT_TRUE(window->ui.startAction->isEnabled());
  EXPECT_FALSE(window->ui.pauseAction->isEnabled());
  EXPECT_FALSE(window->ui.stopAction->isEnabled());
  EXPECT_TRUE(window->ui.aboutAction->isEnabled());
  EXPECT_TRUE(window->ui.exitAction->isEnabled());
  QStringList captions;
  for (QAction* a : window->ui.menu->actions()) captions << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(captions.join(","), QString::fromUtf8("关于,-,开始,暂停,停止,-,退出"));
  // An open popup menu grabs the mouse and would swallow the next click, so it is hidden before
  // the icon is clicked again.
  window->ui.menu->hide();
  Settle();
  Xdo("mousemove " + at + " click 1");
  ASSERT_TRUE(WaitFor([&] { return window->isVisible() && !window->ui.tray->isVisible(); }));
}

TEST_F(BarQtTest, ARestingPointerShowsTheHint) {
  Xdo("mousemove " + At(243, 16));
  Settle(100);
  // A second move of one pixel, still inside the button, gives Qt a fresh move event there, from
  // which the hint's delay starts.
  Xdo("mousemove " + At(244, 17));
  ASSERT_TRUE(WaitFor([] { return QToolTip::isVisible(); }, 15000));
  EXPECT_EQ(QToolTip::text(), QString::fromUtf8("最小化Vandrel精简录象设备"));
}

TEST_F(BarQtTest, ExitFromTheTrayMenuClosesTheHiddenBar) {
  window->Logic().OnHideToTray();
  ASSERT_TRUE(WaitFor([&] { return !window->isVisible() && window->ui.tray->isVisible(); }));
  // The bar is moved while hidden, so the values read below show that Exit saves the present place
  // and not the one where the bar was last seen.
  window->MoveBar({0, 300});
  window->ui.exitAction->trigger();
  EXPECT_FALSE(window->ui.tray->isVisible());
  IniFile ini(dir / "quorvane.ini");
  ini.Load();
  // The default of -1 tells a missing key from a stored one, which matters for SelfLeft, where 0
  // is the expected value.
  EXPECT_EQ(ini.ReadInteger("FormPosition", "SelfTop", -1), 300);
  EXPECT_EQ(ini.ReadInteger("FormPosition", "SelfLeft", -1), 0);
}

TEST(UiDispatcherQtTest, WorkPostedFromAnotherThreadRunsOnTheGuiThreadInOrder) {
  UiDispatcherQt dispatcher(qApp);
  std::vector<int> ran;
  // Starts true and is combined with and, so a single item run on the wrong thread leaves it
  // false.
  bool onGuiThread = true;
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) {
      // i is captured by value, since the loop has moved on or ended by the time the work runs.
      // ran needs no lock as long as the posted work runs on the GUI thread.
      dispatcher.Post([&, i] {
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
        ran.push_back(i);
      });
    }
  });
  // Joining before the event loop runs means that all 100 items are queued while none can be
  // dispatched. An item that Post ran directly on the worker would already be in ran.
  worker.join();
  EXPECT_TRUE(ran.empty()) << "nothing runs before the event loop does";
  ASSERT_TRUE(WaitFor([&] { return ran.size() == 100; }));
  EXPECT_TRUE(onGuiThread);
  EXPECT_TRUE(std::is_sorted(ran.begin(), ran.end()));
}

// Shows the dialog beside a live bar, with logic filling and reacting to the Qt view. The three
// hot keys are set so that the prompt boxes start enabled, and the fixed time makes the proposed
// file name predictable.
class DialogQtTest : public QtBarFixture {
 protected:
  void SetUp() override {
    QtBarFixture::SetUp();
    dialog = std::make_unique<SettingsDialogQt>(window.get());
    logic = std::make_unique<SettingsDialog>(*dialog);
    RecorderOptions options;
    options.StartHotKey = {0xFFBE, 0};  // F1, F2, F3
    options.PauseHotKey = {0xFFBF, 0};
    options.StopHotKey = {0xFFC0, 0};
    logic->Fill(options, LocalDateTime{2024, 3, 7, 9, 5, 2, 0});
    dialog->show();
    ASSERT_TRUE(WaitFor([&] { return dialog->windowHandle() && dialog->windowHandle()->isExposed(); }));
    Xdo("mousemove " + std::to_string(dialog->x() + 140) + " " + std::to_string(dialog->y() + 340));
    dialog->activateWindow();
    // Keys sent by xdotool go to the window that has the focus, so no test begins before the
    // dialog is active.
    ASSERT_TRUE(WaitFor([&] { return dialog->isActiveWindow(); }));
  }
  // The order matters: logic refers to the dialog, and the dialog was created over the window that
  // the base class destroys last.
  void TearDown() override {
    logic.reset();
    dialog.reset();
    QtBarFixture::TearDown();
  }
  // The middle of a widget in screen coordinates, as the "x y" text that xdotool's mousemove
  // expects.
  std::string Over(QWidget* w) {
    QPoint p = w->mapToGlobal(w->rect().center());
    return std::to_string(p.x()) + " " + std::to_string(p.y());
  }
  std::unique_ptr<SettingsDialogQt> dialog;
  std::unique_ptr<SettingsDialog> logic;
};

TEST_F(DialogQtTest, ControlsCaptionsAndPlaces) {
  EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Vandrel精简录象参数"));
  // The designed 265x349 client area and the column of what is recorded beside it.
  EXPECT_EQ(dialog->size(), QSize(409, 365));
  EXPECT_EQ(dialog->pos(), QPoint(333, 181));
  struct Row {
    QWidget* widget;
    QRect rect;  // within the parent; top-level children include the 8-pixel border
  };
  // The second column follows from the first: 8 + 265 + 8 = 281, and 281 + 120 + 8 = 409 is the
  // dialog's width.
  const Row rows[] = {
      {dialog->ui.frameRateGroup, {8, 8, 265, 73}}, {dialog->ui.frameRate, {11, 18, 41, 21}},
      {dialog->ui.depthGroup, {8, 82, 81, 86}},     {dialog->ui.optionsGroup, {96, 82, 177, 86}},
      {dialog->ui.fileGroup, {8, 169, 265, 69}},    {dialog->ui.fileName, {40, 16, 185, 21}},
      {dialog->ui.folder, {40, 39, 185, 21}},       {dialog->ui.browseButton, {229, 39, 22, 22}},
      {dialog->ui.hotKeyGroup, {8, 240, 265, 85}},  {dialog->ui.hotKeys[0], {40, 17, 113, 19}},
      {dialog->ui.hotKeys[2], {40, 59, 113, 19}},   {dialog->ui.options[6], {160, 61, 81, 17}},
      {dialog->ui.okButton, {116, 332, 75, 25}},    {dialog->ui.cancelButton, {198, 332, 75, 25}},
      {dialog->ui.areaGroup, {281, 8, 120, 317}},   {dialog->ui.monitor, {24, 71, 88, 21}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.widget->geometry(), row.rect) << row.widget->metaObject()->className();
  }
  EXPECT_EQ(dialog->ui.frameRate->count(), 20);
  EXPECT_EQ(dialog->ui.frameRate->currentText(), "6");
  EXPECT_TRUE(dialog->ui.frameRate->isEditable());
  EXPECT_TRUE(dialog->ui.depthItems[1]->isChecked());
  // The placeholder is the field's real text shown in grey, not a QLineEdit placeholder, so code
  // that reads the folder has to recognise it.
  EXPECT_EQ(dialog->ui.folder->text(), QString::fromUtf8("<当前路径>"));
  EXPECT_EQ(dialog->ui.folder->palette().color(QPalette::Text), QColor(128, 128, 128));
  EXPECT_EQ(dialog->ui.fileName->text(), "SCR_240307_090502.exe");
  EXPECT_EQ(dialog->ui.okButton->text(), QString::fromUtf8("确定"));
  EXPECT_EQ(dialog->ui.cancelButton->text(), QString::fromUtf8("取消"));
  // A default or auto-default button in a QDialog is pressed by Enter in a field. Both are off, so
  // Enter cannot accept the dialog.
  EXPECT_FALSE(dialog->ui.okButton->isDefault());
  EXPECT_FALSE(dialog->ui.okButton->autoDefault());
  // Listed by option index, which is not the tab order: index 2 is the prompt before the start, 5
  // the one after a pause and 6 the one after a stop.
  const char* boxes[] = {"捕获透明窗口",         "最小化到托盘", "开始前提示", "记录鼠标点击",
                         "同步录制麦克风的声音", "暂停后提示",   "停止后提示"};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(dialog->ui.options[i]->text(), QString::fromUtf8(boxes[i]));
  EXPECT_EQ(QApplication::focusWidget(), dialog->ui.fileName);
  EXPECT_EQ(dialog->ui.areaGroup->title(), QString::fromUtf8("录制范围"));
  const char* modes[] = {"主屏幕", "全部显示器", "显示器", "选定区域", "选定窗口"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(dialog->ui.areaModes[i]->text(), QString::fromUtf8(modes[i]));
  EXPECT_EQ(dialog->ui.chooseAtStart->text(), QString::fromUtf8("录制开始时选择"));
  // The primary screen by default: neither the monitor list nor the box applies.
  EXPECT_TRUE(dialog->ui.areaModes[0]->isChecked());
  EXPECT_FALSE(dialog->ui.monitor->isEnabled());
  EXPECT_FALSE(dialog->ui.chooseAtStart->isEnabled());
  Xdo("mousemove " + Over(dialog->ui.areaModes[3]) + " click 1");
  ASSERT_TRUE(WaitFor([&] { return dialog->ui.chooseAtStart->isEnabled(); }));
  EXPECT_EQ(dialog->AreaModeChoice(), AreaMode::Area);
}

TEST_F(DialogQtTest, TabOrder) {
  // One full round of 18 stops, starting after the name field and ending on it. From each radio
  // group the checked button alone takes part, and options 2, 5 and 6 appear because SetUp gave
  // all three actions a hot key.
  QWidget* expected[] = {dialog->ui.folder,        dialog->ui.browseButton, dialog->ui.frameRate,
                         dialog->ui.depthItems[1], dialog->ui.options[0],   dialog->ui.options[1],
                         dialog->ui.options[3],    dialog->ui.options[4],   dialog->ui.hotKeys[0],
                         dialog->ui.hotKeys[1],    dialog->ui.hotKeys[2],   dialog->ui.options[2],
                         dialog->ui.options[5],    dialog->ui.options[6],   dialog->ui.areaModes[0],
                         dialog->ui.okButton,      dialog->ui.cancelButton, dialog->ui.fileName};
  ASSERT_EQ(QApplication::focusWidget(), dialog->ui.fileName);
  for (QWidget* next : expected) {
    QWidget* before = QApplication::focusWidget();
    Xdo("key Tab");
    EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() != before; }, 5000));
    QWidget* now = QApplication::focusWidget();
    // An editable combo box passes the focus to its inner line edit, which is mapped back to the
    // box before comparing.
    if (now && now->parentWidget() == dialog->ui.frameRate) now = dialog->ui.frameRate;  // its edit field
    EXPECT_EQ(now, next) << (now ? now->metaObject()->className() : "none") << " "
                         << (now ? now->property("text").toString().toStdString() : "");
  }
}

TEST_F(DialogQtTest, HotKeyFieldTakesACombinationAndEnablesItsPrompt) {
  // SetUp gave Stop a key. Clearing it in the view and then telling the logic brings the prompt
  // box to its disabled state, so enabling it later is a real change.
  dialog->SetHotKey(HotKeyAction::Stop, {});
  logic->OnHotKeysChanged();
  ASSERT_FALSE(dialog->ui.options[6]->isEnabled());
  Xdo("mousemove " + Over(dialog->ui.hotKeys[2]) + " click 1");
  ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == dialog->ui.hotKeys[2]; }));
  Xdo("key ctrl+shift+F9");
  ASSERT_TRUE(WaitFor([&] {
    // X numbers the function keys in sequence: F1 is 0xFFBE, so F9 is 0xFFBE + 8 = 0xFFC6.
    return dialog->HotKeyOf(HotKeyAction::Stop) == HotKey{0xFFC6, HotKey::Shift | HotKey::Control};
  }));
  EXPECT_TRUE(dialog->ui.options[6]->isEnabled());
  EXPECT_EQ(dialog->ui.hotKeys[2]->text(), "Shift+Ctrl+F9");
  Xdo("key BackSpace");
  ASSERT_TRUE(WaitFor([&] { return !dialog->HotKeyOf(HotKeyAction::Stop).IsSet(); }));
  EXPECT_FALSE(dialog->ui.options[6]->isEnabled());
}

// The note of a desktop where clicks cannot be seen goes on the click box only.
TEST_F(DialogQtTest, TheClickBoxCarriesTheNoteAsItsToolTip) {
  const std::string note = "Wayland 下无法看到本程序窗口以外的鼠标点击，录像中不会标记点击";
  dialog->SetToolTip(DialogOption::MarkClicks, note);
  for (size_t i = 0; i < dialog->ui.options.size(); ++i)
    EXPECT_EQ(dialog->ui.options[i]->toolTip().toStdString(), i == size_t(DialogOption::MarkClicks) ? note : "") << i;
}

TEST_F(DialogQtTest, EmptiedFolderFieldGetsThePlaceholderBackOnLeaving) {
  Xdo("mousemove " + Over(dialog->ui.folder) + " click 1");
  ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == dialog->ui.folder; }));
  Xdo("key ctrl+a BackSpace");
  // Seeing the field empty first proves that the placeholder found after Tab was put back and had
  // not simply stayed.
  ASSERT_TRUE(WaitFor([&] { return dialog->ui.folder->text().isEmpty(); }));
  Xdo("key Tab");
  ASSERT_TRUE(WaitFor([&] { return dialog->ui.folder->text() == QString::fromUtf8("<当前路径>"); }));
  EXPECT_EQ(dialog->ui.folder->palette().color(QPalette::Text), QColor(128, 128, 128));
}

TEST_F(DialogQtTest, EscapeDoesNotCancelAndABadFrameRateKeepsTheDialogOpen) {
  Xdo("key Escape");
  Settle();
  EXPECT_TRUE(dialog->isVisible());
  // 30 is outside the offered 1 to 20, and the box accepts it because it can be edited, so the
  // check has to happen on OK.
  dialog->ui.frameRate->setEditText("30");
  bool warned = false;
  // The click on OK below does not return while the message box is open. The timer is therefore
  // set beforehand and fires inside the box's own event loop, where it reads the text and closes
  // the box.
  QTimer::singleShot(500, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        warned = box->text() == QString::fromUtf8(SettingsDialog::BadFrameRateMessage);
        box->accept();
      }
    }
  });
  dialog->ui.okButton->click();
  EXPECT_TRUE(warned);
  EXPECT_TRUE(dialog->isVisible());
}

}  // namespace
}  // namespace quorvane::test

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Tests destroy and remake windows in one process, so closing the last window must not ask the
  // application to quit.
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
