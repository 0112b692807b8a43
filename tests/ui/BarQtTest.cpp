/*
 * Drives the Qt bar and its settings dialog on a real display: Xdo sends pointer and key commands,
 * and the tests then compare widget state with what the logic classes hold. Because input arrives
 * asynchronously, an expected change is polled with WaitFor, while an expected absence of change
 * is checked after Settle. The dialog tests build on the bar's fixture and add a dialog filled
 * with fixed options and a fixed time. One test stands apart and checks that work posted from
 * another thread reaches the GUI thread in order. main creates the one QApplication that they all
 * share.
 */
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QToolTip>

#include "QtFixture.h"
#include "ui/HotKeyEditQt.h"
#include "ui/IniFile.h"
#include "ui/UiDispatcherQt.h"

#include <algorithm>
#include <thread>
#include "ui/UntSet.h"
#include "ui/UntSetQt.h"

namespace quorvane::test {
namespace {

using BarQtTest = QtBarFixture;

// Checks the bar as it first appears: the Stop button is down, the counters are at zero and the
// tray icon is hidden.
TEST_F(BarQtTest, BarGeometryButtonsAndHints) {
  EXPECT_EQ(window->geometry(), QRect(374, 149, 285, 32));
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
  struct Row {
    QToolButton* button;
    QRect rect;
    const char* hint;
    bool flat;
  };
  // The recording buttons touch each other: 5 + 22 = 27 and 27 + 22 = 49. SpeedButton6 has an
  // empty rectangle, so it takes no room on the bar, but its hint is still checked.
  const Row rows[] = {
      {window->SpeedButton1, {5, 5, 22, 22}, "开始录像", true},
      {window->SpeedButton2, {27, 5, 22, 22}, "暂停录象", true},
      {window->SpeedButton3, {49, 5, 22, 22}, "停止录像", true},
      {window->SpeedButton5, {232, 5, 22, 22}, "最小化Vandrel精简录象设备", false},
      {window->SpeedButton4, {254, 5, 22, 22}, "退出Vandrel精简录象设备", false},
      {window->SpeedButton6, {0, 0, 0, 0}, "关于Vandrel精简录象设备", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.hint);
    EXPECT_EQ(row.button->geometry(), row.rect);
    EXPECT_EQ(row.button->toolTip(), QString::fromUtf8(row.hint));
    EXPECT_EQ(row.button->autoRaise(), row.flat);
  }
  EXPECT_EQ(window->Panel2->geometry(), QRect(77, 5, 151, 22));
  EXPECT_EQ(window->Panel2->palette().color(QPalette::Window), QColor(Qt::black));
  EXPECT_EQ(window->Label2->text(), "00:00:00");
  EXPECT_EQ(window->Label2->pos(), QPoint(8, 5));
  EXPECT_EQ(window->Label1->text(), "0KB");
  EXPECT_EQ(window->Label1->pos(), QPoint(80, 5));
  EXPECT_TRUE(window->SpeedButton3->isChecked());
  EXPECT_FALSE(window->Tray->isVisible());
}

// The three recording buttons act as an exclusive group: pressing one releases the others.
// Pressing Pause with nothing recording moves only the down state, and the recorder stays Idle.
TEST_F(BarQtTest, ClicksMoveTheDownButtonOfTheGroup) {
  Xdo("mousemove " + At(38, 16) + " click 1");  // Pause
  ASSERT_TRUE(WaitFor([&] { return window->SpeedButton2->isChecked(); }));
  EXPECT_FALSE(window->SpeedButton1->isChecked());
  EXPECT_FALSE(window->SpeedButton3->isChecked());
  EXPECT_EQ(window->Logic().GetRecorder().State(), RecorderState::Idle);
  // There is no change to wait for here, so Settle gives a wrong toggle time to show before the
  // check.
  Xdo("click 1");  // the button already down stays down
  Settle();
  EXPECT_TRUE(window->SpeedButton2->isChecked());
  Xdo("mousemove " + At(60, 16) + " click 1");  // Stop
  ASSERT_TRUE(WaitFor([&] { return window->SpeedButton3->isChecked(); }));
  EXPECT_FALSE(window->SpeedButton2->isChecked());
}

// The point 2,16 lies left of the first button, which starts at x = 5, so the press lands on the
// bar itself and not on a control.
TEST_F(BarQtTest, DragsByTheFreePanelAreaWithTheLeftButtonOnly) {
  const QPoint start = window->pos();
  // The right button does not drag.
  Xdo("mousemove " + At(2, 16) + " mousedown 3 mousemove_relative --sync 40 30 mouseup 3");
  Settle();
  EXPECT_EQ(window->pos(), start);
  // The drag is made in two moves with pauses between, so that the press and the first move can be
  // handled before the next one comes. The bar must follow their sum: 20 + 30 = 50 across and 10 +
  // 40 = 50 down.
  Xdo("mousemove " + At(2, 16) + " mousedown 1");
  Settle(100);
  Xdo("mousemove_relative 20 10");
  Settle(100);
  Xdo("mousemove_relative 30 40 mouseup 1");
  ASSERT_TRUE(WaitFor([&] { return window->pos() == start + QPoint(50, 50); }, 10000))
      << window->pos().x() << "," << window->pos().y();
  EXPECT_FALSE(window->Logic().Dragging());
  // After the release, moving the mouse moves nothing.
  Xdo("mousemove_relative 25 25");
  Settle();
  EXPECT_EQ(window->pos(), start + QPoint(50, 50));
}

// Goes the whole way round: minimising hides the bar and shows the icon, a right click on the icon
// opens the menu, and a left click brings the bar back and hides the icon.
TEST_F(BarQtTest, TrayIconMenuAndClicks) {
  ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
  Xdo("mousemove " + At(243, 16) + " click 1");  // Minimise
  ASSERT_TRUE(WaitFor([&] { return !window->isVisible() && window->Tray->isVisible(); }));
  EXPECT_EQ(window->Tray->toolTip(), "Quorvane v0.2");
  // The icon's window is reparented into the tray host, so it is addressed by its id.
  QWidget* iconWindow = nullptr;
  // QSystemTrayIcon has no public access to its window, so the window is found by the name of Qt's
  // internal class among the top-level widgets. It may appear later than the icon's visible flag,
  // hence the polling.
  ASSERT_TRUE(WaitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (QByteArray(w->metaObject()->className()) == "QSystemTrayIconSys" && w->isVisible()) iconWindow = w;
    }
    return iconWindow != nullptr;
  }));
  Settle();
  // With --window, 8 8 counts from the icon window's own corner, so the click does not depend on
  // where the tray host puts the icon.
  const std::string at = "--window " + std::to_string(iconWindow->winId()) + " 8 8";
  Xdo("mousemove " + at + " click 3");
  ASSERT_TRUE(WaitFor([&] { return window->PopupMenu1->isVisible(); }));
  EXPECT_TRUE(window->N2->isEnabled());
  EXPECT_FALSE(window->N4->isEnabled());
  EXPECT_FALSE(window->N3->isEnabled());
  EXPECT_TRUE(window->About1->isEnabled());
  EXPECT_TRUE(window->Exit1->isEnabled());
  QStringList captions;
  // Separators become "-", so the single string comparison covers the order, the captions and the
  // grouping.
  for (QAction* a : window->PopupMenu1->actions()) captions << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(captions.join(","), QString::fromUtf8("关于,-,开始,暂停,停止,-,退出"));
  // An open popup menu grabs the mouse, so the next click would go to the menu and not to the
  // icon.
  window->PopupMenu1->hide();
  Settle();
  Xdo("mousemove " + at + " click 1");
  ASSERT_TRUE(WaitFor([&] { return window->isVisible() && !window->Tray->isVisible(); }));
}

// The second move, one pixel on, gives the button a mouse move inside its area; Qt shows a hint
// only after the pointer has then rested for a while, hence the long timeout.
TEST_F(BarQtTest, ARestingPointerShowsTheHint) {
  Xdo("mousemove " + At(243, 16));
  Settle(100);
  Xdo("mousemove " + At(244, 17));
  ASSERT_TRUE(WaitFor([] { return QToolTip::isVisible(); }, 15000));
  EXPECT_EQ(QToolTip::text(), QString::fromUtf8("最小化Vandrel精简录象设备"));
}

// Leaving while the bar is hidden must still save its position. The bar is moved after it is
// hidden, so the values read back have to be the new ones.
TEST_F(BarQtTest, ExitFromTheTrayMenuClosesTheHiddenBar) {
  window->Logic().SpeedButton5Click();
  ASSERT_TRUE(WaitFor([&] { return !window->isVisible() && window->Tray->isVisible(); }));
  window->MoveBar(0, 300);
  window->Exit1->trigger();
  EXPECT_FALSE(window->Tray->isVisible());
  IniFile ini(dir / "quorvane.ini");
  ini.Load();
  // The default of -1 differs from both expected values, so a missing key fails the test, even for
  // the expected 0.
  EXPECT_EQ(ini.ReadInteger("FormPosition", "SelfTop", -1), 300);
  EXPECT_EQ(ini.ReadInteger("FormPosition", "SelfLeft", -1), 0);
}

// The worker is joined before the event loop runs, which separates posting from running: the list
// must still be empty then, and must hold all 100 numbers in order afterwards.
TEST(UiDispatcherQtTest, WorkPostedFromAnotherThreadRunsOnTheGuiThreadInOrder) {
  UiDispatcherQt dispatcher(qApp);
  std::vector<int> ran;
  bool onGuiThread = true;
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) {
      // i is captured by value because the closure runs long after the worker's loop has ended;
      // the references stay valid since the test waits for the closures.
      dispatcher.Post([&, i] {
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
        ran.push_back(i);
      });
    }
  });
  worker.join();
  EXPECT_TRUE(ran.empty()) << "nothing runs before the event loop does";
  ASSERT_TRUE(WaitFor([&] { return ran.size() == 100; }));
  EXPECT_TRUE(onGuiThread);
  EXPECT_TRUE(std::is_sorted(ran.begin(), ran.end()));
}

// Adds a shown and active settings dialog to the bar fixture, with its logic attached. The hotkeys
// are F1 to F3 without modifiers, and the fixed time makes the proposed file name predictable.
class DialogQtTest : public QtBarFixture {
 protected:
  void SetUp() override {
    QtBarFixture::SetUp();
    dialog = std::make_unique<TFrmSetQt>(window.get());
    logic = std::make_unique<TFrmSet>(*dialog);
    RecorderOptions options;
    options.HotKey1 = 0x70;
    options.HotKey2 = 0x71;
    options.HotKey3 = 0x72;
    logic->Fill(options, LocalDateTime{2024, 3, 7, 9, 5, 2, 0});
    dialog->show();
    // Key presses go to the active window, so a test body starts only once the dialog is exposed
    // and then active.
    ASSERT_TRUE(WaitFor([&] { return dialog->windowHandle() && dialog->windowHandle()->isExposed(); }));
    Xdo("mousemove " + std::to_string(dialog->x() + 140) + " " + std::to_string(dialog->y() + 340));
    dialog->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return dialog->isActiveWindow(); }));
  }
  // The logic holds a reference to the dialog, so it goes first; both go before the base fixture
  // takes down the window on which the dialog was built.
  void TearDown() override {
    logic.reset();
    dialog.reset();
    QtBarFixture::TearDown();
  }
  // The centre of the widget in screen coordinates, as "x y" for a mousemove command. mapToGlobal
  // makes it work for controls nested in group boxes too.
  std::string Over(QWidget* w) {
    QPoint p = w->mapToGlobal(w->rect().center());
    return std::to_string(p.x()) + " " + std::to_string(p.y());
  }
  std::unique_ptr<TFrmSetQt> dialog;
  std::unique_ptr<TFrmSet> logic;
};

TEST_F(DialogQtTest, ControlsCaptionsAndPlaces) {
  EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Vandrel精简录象参数"));
  EXPECT_EQ(dialog->size(), QSize(281, 365));
  EXPECT_EQ(dialog->pos(), QPoint(333, 181));
  struct Row {
    QWidget* widget;
    QRect rect;  // within the parent; top-level children include the 8-pixel border
  };
  const Row rows[] = {
      {dialog->GroupBox2, {8, 8, 265, 73}},     {dialog->ComboBox1, {11, 18, 41, 21}},
      {dialog->RadioGroup1, {8, 82, 81, 86}},   {dialog->GroupBox3, {96, 82, 177, 86}},
      {dialog->GroupBox1, {8, 169, 265, 69}},   {dialog->EdtName, {40, 16, 185, 21}},
      {dialog->EdtPath, {40, 39, 185, 21}},     {dialog->Button3, {229, 39, 22, 22}},
      {dialog->GroupBox5, {8, 240, 265, 85}},   {dialog->HotKeys[0], {40, 17, 113, 19}},
      {dialog->HotKeys[2], {40, 59, 113, 19}},  {dialog->CheckBoxes[6], {160, 61, 81, 17}},
      {dialog->Button1, {116, 332, 75, 25}},    {dialog->Button2, {198, 332, 75, 25}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.widget->geometry(), row.rect) << row.widget->metaObject()->className();
  }
  EXPECT_EQ(dialog->ComboBox1->count(), 20);
  EXPECT_EQ(dialog->ComboBox1->currentText(), "6");
  EXPECT_TRUE(dialog->ComboBox1->isEditable());
  EXPECT_TRUE(dialog->RadioItems[1]->isChecked());
  EXPECT_EQ(dialog->EdtPath->text(), QString::fromUtf8("<当前路径>"));
  EXPECT_EQ(dialog->EdtPath->palette().color(QPalette::Text), QColor(128, 128, 128));
  // Built from the time given in SetUp: 2024-03-07 09:05:02 becomes 240307_090502.
  EXPECT_EQ(dialog->EdtName->text(), "SCR_240307_090502.exe");
  EXPECT_EQ(dialog->Button1->text(), QString::fromUtf8("确定"));
  EXPECT_EQ(dialog->Button2->text(), QString::fromUtf8("取消"));
  // Qt makes push buttons in a dialog auto-default unless told otherwise, and Enter in a field
  // would then press one of them.
  EXPECT_FALSE(dialog->Button1->isDefault());
  EXPECT_FALSE(dialog->Button1->autoDefault());
  const char* boxes[] = {"捕获透明窗口", "最小化到托盘", "开始前提示", "记录鼠标点击",
                         "同步录制麦克风的声音", "暂停后提示", "停止后提示"};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(dialog->CheckBoxes[i]->text(), QString::fromUtf8(boxes[i]));
  EXPECT_EQ(QApplication::focusWidget(), dialog->EdtName);
}

// Starts from EdtName, which has the initial focus, and presses Tab 17 times; the last step
// returns to EdtName, which proves that the order closes into a ring. The radio group takes one
// stop, at its checked item.
TEST_F(DialogQtTest, TabOrder) {
  QWidget* expected[] = {dialog->EdtPath,       dialog->Button3,       dialog->ComboBox1,
                         dialog->RadioItems[1], dialog->CheckBoxes[0], dialog->CheckBoxes[1],
                         dialog->CheckBoxes[3], dialog->CheckBoxes[4], dialog->HotKeys[0],
                         dialog->HotKeys[1],    dialog->HotKeys[2],    dialog->CheckBoxes[2],
                         dialog->CheckBoxes[5], dialog->CheckBoxes[6], dialog->Button1,
                         dialog->Button2,       dialog->EdtName};
  ASSERT_EQ(QApplication::focusWidget(), dialog->EdtName);
  for (QWidget* next : expected) {
    QWidget* before = QApplication::focusWidget();
    Xdo("key Tab");
    // The key is handled asynchronously, so the focus is compared only after it has left the
    // previous widget.
    EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() != before; }, 5000));
    QWidget* now = QApplication::focusWidget();
    // The combo box is editable, so the focus may be on its inner line edit, which counts as the
    // box itself.
    if (now && now->parentWidget() == dialog->ComboBox1) now = dialog->ComboBox1;  // its edit field
    EXPECT_EQ(now, next) << (now ? now->metaObject()->className() : "none") << " "
                         << (now ? now->property("text").toString().toStdString() : "");
  }
}

// HotKey and SetHotKey count from 1 while HotKeys counts from 0, so number 3 is HotKeys[2]. Its
// prompt, CheckBoxes[6], may be enabled only while that key is set.
TEST_F(DialogQtTest, HotKeyFieldTakesACombinationAndEnablesItsPrompt) {
  dialog->SetHotKey(3, 0);
  logic->HotKey1Change();
  ASSERT_FALSE(dialog->CheckBoxes[6]->isEnabled());
  Xdo("mousemove " + Over(dialog->HotKeys[2]) + " click 1");
  ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == dialog->HotKeys[2]; }));
  Xdo("key ctrl+shift+F9");
  // 0x6078 is 0x4000 for Ctrl, 0x2000 for Shift and 0x78 for F9, which is eight past F1 at 0x70.
  ASSERT_TRUE(WaitFor([&] { return dialog->HotKey(3) == 0x6078; }));
  EXPECT_TRUE(dialog->CheckBoxes[6]->isEnabled());
  EXPECT_EQ(dialog->HotKeys[2]->text(), "Shift+Ctrl+F9");
  Xdo("key BackSpace");
  ASSERT_TRUE(WaitFor([&] { return dialog->HotKey(3) == 0; }));
  EXPECT_FALSE(dialog->CheckBoxes[6]->isEnabled());
}

// The placeholder is real text in the field, drawn in grey, so both the text and the colour must
// come back when the focus leaves.
TEST_F(DialogQtTest, EmptiedFolderFieldGetsThePlaceholderBackOnLeaving) {
  Xdo("mousemove " + Over(dialog->EdtPath) + " click 1");
  ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == dialog->EdtPath; }));
  Xdo("key ctrl+a BackSpace");
  ASSERT_TRUE(WaitFor([&] { return dialog->EdtPath->text().isEmpty(); }));
  Xdo("key Tab");
  ASSERT_TRUE(WaitFor([&] { return dialog->EdtPath->text() == QString::fromUtf8("<当前路径>"); }));
  EXPECT_EQ(dialog->EdtPath->palette().color(QPalette::Text), QColor(128, 128, 128));
}

// A QDialog normally closes on Escape, so staying visible has to be checked; the second half
// checks that a refused frame rate leaves the dialog open after OK.
TEST_F(DialogQtTest, EscapeDoesNotCancelAndABadFrameRateKeepsTheDialogOpen) {
  Xdo("key Escape");
  Settle();
  EXPECT_TRUE(dialog->isVisible());
  dialog->ComboBox1->setEditText("30");
  bool warned = false;
  // The message box runs its own event loop inside click(), which does not return until the box is
  // closed. The timer is therefore set beforehand and fires within that loop, where it notes the
  // text and accepts the box.
  QTimer::singleShot(500, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        warned = box->text() == QString::fromUtf8(TFrmSet::BadFrameRateMessage);
        box->accept();
      }
    }
  });
  dialog->Button1->click();
  EXPECT_TRUE(warned);
  EXPECT_TRUE(dialog->isVisible());
}

}  // namespace
}  // namespace quorvane::test

int main(int argc, char** argv) {
  // Widgets and the dispatcher test's qApp need the application before any test runs. It also
  // removes Qt's own options from argv before GoogleTest reads the rest.
  QApplication app(argc, argv);
  // Tests close windows while others still have to run; without this, closing the last one could
  // make Qt ask the event loop to quit.
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
