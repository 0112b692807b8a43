// The Win32 bar, its tray icon, popup menu, settings dialog and hot keys, driven under Wine by
// the pointer and keys (SendInput) and by the messages its controls send, as a user would.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/SettingsDialog.h"
#include "format/RecordingReader.h"
#include "platform/win32/ClickWatcherWin32.h"
#include "platform/win32/GlobalHotKeysWin32.h"
#include "platform/win32/ScreenGrabberWin32.h"
#include "platform/win32/WideTextWin32.h"
#include "support/DesktopInputWin32.h"
#include "support/ModalScript.h"
#include "support/TempDir.h"
#include "ui/win32/BarWindowWin32.h"
#include "ui/win32/MissingMicrophone.h"
#include "ui/win32/SettingsDialogWin32.h"
#include "util/SteadyTickClock.h"

namespace quorvane::test {
namespace {

using namespace std::chrono_literals;
using Rect = std::array<long, 4>;  // left, top, right, bottom

// RECT has no equality operator, while an array can be compared and printed by the test macros.
Rect RectOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Ctrl+Alt+F9 and Ctrl+Alt+F10 in the options file's form.
constexpr int kCtrlAltF9 = 0xC078;
// Ctrl is 0x4000 and Alt 0x8000, added to the virtual key code: VK_F9 is 0x78 and VK_F10 is 0x79.
// One less than the F9 value therefore means Ctrl+Alt+F8.
constexpr int kCtrlAltF10 = 0xC079;

// Runs the bar with the real screen, clock, click watcher and hot keys in a temporary folder. The
// bar is made by Open and not by SetUp, so a test can first choose its options, its stub and
// whether there is a microphone factory.
class BarWin32Test : public testing::Test {
 protected:
  // Registers the window classes of the common controls, the hot-key field among them, before a
  // window tries to create one.
  void SetUp() override {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_WIN95_CLASSES | ICC_HOTKEY_CLASS;
    InitCommonControlsEx(&controls);
  }
  // The bar goes first, while the screen, clock, click source and hot keys it points to still
  // exist. The short pump then handles messages left over from its windows before the next test
  // looks at the tray.
  void TearDown() override {
    bar.reset();
    PumpFor(100ms);
  }

  // The bar as quorvane.exe makes it, over an options file holding `options` (INI lines).
  void Open(const std::string& options = "") {
    // With empty options no file is written, so the bar starts as on a first run with its own
    // defaults.
    if (!options.empty()) WriteAll(dir / "quorvane.ini", std::vector<uint8_t>(options.begin(), options.end()));
    BarController::Parts parts;
    parts.screen = &screen;
    parts.clock = &clock;
    parts.clickSource = &clicks;
    parts.hotKeys = &hotKeys;
    parts.executablePath = dir / "quorvane.exe";
    parts.optionsPath = dir / "quorvane.ini";
    parts.stubPath = stubPath;
    // Without sound the factory stays empty. With it, the bar gets a microphone object that stands
    // for a missing device.
    if (sound) parts.createMicrophone = [] { return std::make_unique<MissingMicrophone>(); };
    bar = std::make_unique<BarWindowWin32>(std::move(parts));
    // The handler uses bar, so it is set after the bar exists. It hands the action over with
    // PostHotKey instead of running the command itself.
    hotKeys.SetHandler([this](HotKeyAction action) { bar->PostHotKey(action); });
    bar->Show();
    PumpFor(200ms);
  }

  HWND Window() const { return bar->Window(); }
  RecorderState State() { return bar->Logic().GetRecorder().State(); }
  // Takes a point within the bar and a button-down flag. OnScreen turns the point into screen
  // coordinates, so the click lands right wherever the bar stands.
  void ClickBar(int x, int y, DWORD button = MOUSEEVENTF_LEFTDOWN) { ClickAt(OnScreen(Window(), x, y), button); }

  // The settings dialog once it shows.
  static HWND Dialog() {
    // Searches the desktop by window class and gives null until the dialog is visible, so a script
    // step can return false and be tried again.
    HWND dialog = FindWindowW(SettingsDialogWin32::WindowClass, nullptr);
    return dialog && IsWindowVisible(dialog) ? dialog : nullptr;
  }
  // A step that names the recording and presses OK.
  static ModalScript::Step AcceptDialogWithName(const std::wstring& name) {
    // The name is copied into the step, because the step runs after this function has returned.
    return [name] {
      HWND dialog = Dialog();
      if (!dialog) return false;
      SetWindowTextW(GetDlgItem(dialog, SettingsDialogWin32::FileNameId), name.c_str());
      SendMessageW(GetDlgItem(dialog, SettingsDialogWin32::OkButtonId), BM_CLICK, 0, 0);
      return true;
    };
  }
  // What a message box showed when a script step answered it.
  struct ShownMessage {
    std::wstring text, caption;
  };
  // A step that answers this process's message box by pressing `button`, keeping what it showed
  // in `shown`; `whileShown` runs first, with the box still up.
  static ModalScript::Step AnswerMessageBox(int button, ShownMessage& shown, std::function<void()> whileShown = {}) {
    // shown is held by reference and must outlive the script. The texts are read before the button
    // is clicked, since the click closes the box and they could not be read afterwards.
    return [button, &shown, whileShown] {
      HWND box = MessageBoxOf(GetCurrentProcessId());
      if (!box) return false;
      shown = {MessageBoxText(box), TextOf(box)};
      if (whileShown) whileShown();
      SendMessageW(GetDlgItem(box, button), BM_CLICK, 0, 0);
      return true;
    };
  }
  // Starts a recording from the Start button through the dialog.
  void StartRecording(const std::wstring& name) {
    // The script is in place before the click, because the dialog is modal and the click's handler
    // does not return until some step has closed it.
    ModalScript script;
    script.Then(AcceptDialogWithName(name));
    ClickBar(16, 16);
    ASSERT_TRUE(PumpUntil([&] { return script.Finished() && State() == RecorderState::Recording; }));
  }

  // The popup menu's item states, read while it shows after a right click on the tray icon.
  struct MenuStates {
    // Everything starts false, so a menu that never appeared reads as not shown with all its items
    // disabled.
    bool shown = false;
    bool start = false, pause = false, stop = false, about = false, exit = false;
  };
  MenuStates RightClickTrayIcon() {
    MenuStates states;
    const std::vector<HWND> icons = WineTrayIcons();
    // The icon to click must be unambiguous. With none or several, a failure is recorded and the
    // states stay false, so the caller's checks do not rest on a wrong icon.
    if (icons.size() != 1) {
      ADD_FAILURE() << icons.size() << " icons in the tray";
      return states;
    }
    ModalScript script;
    // An open popup menu runs its own message loop inside the bar's handler, so its items are read
    // from a script step. #32768 is the system's window class for menus.
    script.Then([&] {
      HWND menuWindow = FindWindowW(L"#32768", nullptr);
      if (!menuWindow || !IsWindowVisible(menuWindow)) return false;
      HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
      // Either flag makes an item unusable, so an item counts as enabled when neither is set.
      auto enabled = [&](UINT id) { return !(GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)); };
      // Comparing handles makes sure the menu found is the bar's own and not one opened by another
      // window.
      states.shown = menu == bar->GetControls().menu;
      states.start = enabled(BarWindowWin32::StartItemId);
      states.pause = enabled(BarWindowWin32::PauseItemId);
      states.stop = enabled(BarWindowWin32::StopItemId);
      states.about = enabled(BarWindowWin32::AboutItemId);
      states.exit = enabled(BarWindowWin32::ExitItemId);
      // Closes the menu so that the bar's handler can return. The states are read before this.
      EndMenu();
      return true;
    });
    ClickAt(MiddleOf(icons.front()), MOUSEEVENTF_RIGHTDOWN);
    EXPECT_TRUE(PumpUntil([&] { return script.Finished(); })) << "no menu";
    // Gives the menu's loop time to unwind before the caller sends the next click or command.
    PumpFor(200ms);
    return states;
  }

  TempDir dir;
  // Open copies this into the bar's parts, so a test that wants another stub has to change it
  // before calling Open.
  std::string stubPath = QUORVANE_WIN32_STUB;
  bool sound = false;
  ScreenGrabberWin32 screen;
  SteadyTickClock clock;
  ClickWatcherWin32 clicks;
  GlobalHotKeysWin32 hotKeys;
  // Declared last and so destroyed first, before the objects whose addresses it was given.
  std::unique_ptr<BarWindowWin32> bar;
};

TEST_F(BarWin32Test, BorderlessBarWithItsButtonsHintsReadoutsAndMenu) {
  Open();
  RECT r{};
  GetWindowRect(Window(), &r);
  EXPECT_EQ(RectOf(r), (Rect{374, 149, 374 + 285, 149 + 32}));
  GetClientRect(Window(), &r);
  // The client area is as large as the whole window, 285 by 32, so no border or caption takes any
  // room.
  EXPECT_EQ(RectOf(r), (Rect{0, 0, 285, 32}));
  const LONG_PTR style = GetWindowLongPtrW(Window(), GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME)) << std::hex << style;
  EXPECT_EQ(TextOf(Window()), L"Quorvane");

  const auto& ui = bar->GetControls();
  struct Row {
    HWND button;
    Rect place;
    const wchar_t* hint;
  };
  // Here a rectangle is left, top, right and bottom, so a button 22 wide at 5 ends at 27.
  const Row rows[] = {
      {ui.startButton, {5, 5, 27, 27}, L"开始录像"},
      {ui.pauseButton, {27, 5, 49, 27}, L"暂停录象"},
      {ui.stopButton, {49, 5, 71, 27}, L"停止录像"},
      {ui.hideButton, {232, 5, 254, 27}, L"最小化Vandrel精简录象设备"},
      {ui.exitButton, {254, 5, 276, 27}, L"退出Vandrel精简录象设备"},
      {ui.aboutButton, {0, 0, 0, 0}, L"关于Vandrel精简录象设备"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(WideTextWin32::ToUtf8(row.hint));
    EXPECT_EQ(RectOf(PlaceOf(row.button)), row.place);
    wchar_t hint[80] = {};
    TOOLINFOW tool{};
    // The shorter structure size is accepted by old and new common controls alike, while the full
    // size is refused by the older ones.
    tool.cbSize = TTTOOLINFOW_V1_SIZE;
    tool.hwnd = Window();
    // A hint belongs to a pair of owner window and id, and here the id is the button's handle.
    // Both must match for the text to be found.
    tool.uId = reinterpret_cast<UINT_PTR>(row.button);
    tool.lpszText = hint;
    SendMessageW(ui.toolTips, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::wstring(hint), row.hint);
  }
  EXPECT_EQ(RectOf(PlaceOf(ui.readoutPanel)), (Rect{77, 5, 228, 27}));
  EXPECT_EQ(TextOf(ui.timeLabel), L"00:00:00");
  EXPECT_EQ(TextOf(ui.sizeLabel), L"0KB");
  EXPECT_EQ(PlaceOf(ui.timeLabel).left, 8);
  EXPECT_EQ(PlaceOf(ui.timeLabel).top, 5);
  EXPECT_EQ(PlaceOf(ui.sizeLabel).left, 80);
  EXPECT_EQ(PlaceOf(ui.sizeLabel).top, 5);
  // A label that was never sized would end at or near its left edge of 8. Ending beyond 28 shows
  // that its width follows the text.
  EXPECT_GT(PlaceOf(ui.timeLabel).right, 8 + 20) << "sized to its text";
  EXPECT_EQ(bar->PressedButton(), BarButton::Stop);

  std::vector<std::wstring> items;
  // The items are read by position, so that the separators and the order are checked as well as
  // the captions.
  for (int i = 0; i < GetMenuItemCount(ui.menu); ++i) {
    wchar_t text[64] = {};
    if (GetMenuState(ui.menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) {
      items.push_back(L"-");
    } else {
      GetMenuStringW(ui.menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
      items.push_back(text);
    }
  }
  EXPECT_EQ(items, (std::vector<std::wstring>{L"关于", L"-", L"开始", L"暂停", L"停止", L"-", L"退出"}));
  EXPECT_FALSE(bar->Tray().Shown()) << "no icon while the bar shows";
  // The bar's own record and Wine's tray are checked separately, since an icon could be left in
  // the tray that the bar no longer knows of.
  EXPECT_TRUE(WineTrayIcons().empty());
}

TEST_F(BarWin32Test, ClicksMoveTheDownButtonAndTheFreeAreaDragsWithTheLeftButtonOnly) {
  Open();
  ClickBar(38, 16);  // Pause, while idle: its command does nothing, the button goes down
  ASSERT_TRUE(PumpUntil([&] { return bar->PressedButton() == BarButton::Pause; }));
  EXPECT_EQ(State(), RecorderState::Idle);
  ClickBar(38, 16);  // the button already down stays down
  PumpFor(200ms);
  EXPECT_EQ(bar->PressedButton(), BarButton::Pause);
  ClickBar(60, 16);  // Stop
  ASSERT_TRUE(PumpUntil([&] { return bar->PressedButton() == BarButton::Stop; }));

  // Presses at x = 2, left of the first button, moves in four steps and releases. The pauses let
  // the bar see separate moves instead of one jump.
  auto drag = [&](DWORD button) {
    const POINT from = OnScreen(Window(), 2, 16);
    SetCursorPos(from.x, from.y);
    PumpFor(100ms);
    SendMouse(button);
    PumpFor(100ms);
    for (int step = 1; step <= 4; ++step) {
      // The steps end at 4 * 10 = 40 across and 4 * 7 + 2 = 30 down. The uneven last step shows
      // that the final position counts too.
      SetCursorPos(from.x + 10 * step, from.y + 7 * step + (step == 4 ? 2 : 0));
      PumpFor(80ms);
    }
    // For the left and right buttons the release flag is the press flag shifted by one bit: 0x2
    // becomes 0x4 and 0x8 becomes 0x10.
    SendMouse(button << 1);
    PumpFor(200ms);
  };
  RECT before{}, after{};
  GetWindowRect(Window(), &before);
  drag(MOUSEEVENTF_RIGHTDOWN);
  GetWindowRect(Window(), &after);
  EXPECT_EQ(RectOf(after), RectOf(before)) << "the right button does not drag";
  drag(MOUSEEVENTF_LEFTDOWN);
  GetWindowRect(Window(), &after);
  EXPECT_EQ(after.left - before.left, 40);
  EXPECT_EQ(after.top - before.top, 30);
  // An unchanged width shows that the window was moved and not stretched.
  EXPECT_EQ(after.right - after.left, 285);
  EXPECT_FALSE(bar->Logic().Dragging()) << "releasing the button ends the drag";
}

TEST_F(BarWin32Test, SettingsDialogControlsCaptionsPlacesTabOrderAndNoEnterOrEsc) {
  // Hot keys set, so that the three prompt boxes are enabled and take part in the tab order.
  Open("[Option]\nHotKey1=" + std::to_string(kCtrlAltF9 - 1) + "\nHotKey2=" + std::to_string(kCtrlAltF9) +
       "\nHotKey3=" + std::to_string(kCtrlAltF10) + "\n");
  using D = SettingsDialogWin32;
  // These outlive the steps that share them: the first step finds the dialog, and later ones use
  // its handle, the tick count and the collected ids.
  HWND dialog = nullptr;
  std::vector<int> focusIds;
  int ticks = 0;
  ModalScript script;
  // The step returns bool, so it can use the EXPECT macros but not the ASSERT ones, which return
  // nothing. A failed check is recorded and the script goes on to close the dialog.
  script.Then([&] {
    dialog = Dialog();
    if (!dialog) return false;
    EXPECT_EQ(TextOf(dialog), L"Vandrel精简录象参数");
    RECT r{};
    GetClientRect(dialog, &r);
    // The designed 265x349 client area and the column of what is recorded beside it.
    EXPECT_EQ(RectOf(r), (Rect{0, 0, 409, 365}));
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r.left, 333);
    EXPECT_EQ(r.top, 181);
    const LONG_PTR style = GetWindowLongPtrW(dialog, GWL_STYLE);
    EXPECT_FALSE(style & WS_THICKFRAME) << "not resizable";
    EXPECT_TRUE(style & WS_CAPTION);

    // Every control at its place (the group boxes' contents within the dialog's client area,
    // the inner border of 8 included), with its caption.
    struct Row {
      int id;
      Rect place;
      const wchar_t* caption;
    };
    // Places are given in the dialog's client area, so a group's offset is included. The file
    // group starts at 8, 169 and the name field at 40, 16 within it, which gives 48, 185.
    const Row rows[] = {
        {D::OkButtonId, {116, 332, 191, 357}, L"确定"},
        {D::CancelButtonId, {198, 332, 273, 357}, L"取消"},
        {D::FileNameId, {48, 185, 233, 206}, nullptr},
        {D::FolderId, {48, 208, 233, 229}, L"<当前路径>"},
        {D::BrowseButtonId, {237, 208, 259, 230}, L"..."},
        {D::DepthFirstId, {16, 98, 86, 115}, L"4 bit"},
        {D::DepthFirstId + 1, {16, 114, 86, 131}, L"8 bit"},
        {D::DepthFirstId + 2, {16, 130, 86, 147}, L"16 bit"},
        {D::DepthFirstId + 3, {16, 146, 86, 163}, L"32 bit"},
        {D::OptionFirstId + int(DialogOption::CaptureLayeredWindows), {104, 98, 201, 115}, L"捕获透明窗口"},
        {D::OptionFirstId + int(DialogOption::MarkClicks), {104, 114, 201, 131}, L"记录鼠标点击"},
        {D::OptionFirstId + int(DialogOption::RecordSound), {104, 130, 249, 147}, L"同步录制麦克风的声音"},
        {D::OptionFirstId + int(DialogOption::HideBarWhileRecording), {104, 146, 201, 163}, L"最小化到托盘"},
        {D::HotKeyFirstId, {48, 257, 161, 276}, nullptr},
        {D::HotKeyFirstId + 1, {48, 278, 161, 297}, nullptr},
        {D::HotKeyFirstId + 2, {48, 299, 161, 318}, nullptr},
        {D::OptionFirstId + int(DialogOption::PromptBeforeStart), {168, 258, 249, 275}, L"开始前提示"},
        {D::OptionFirstId + int(DialogOption::PromptAfterPause), {168, 280, 249, 297}, L"暂停后提示"},
        {D::OptionFirstId + int(DialogOption::PromptAfterStop), {168, 301, 249, 318}, L"停止后提示"},
        {D::AreaModeFirstId, {289, 24, 393, 41}, L"主屏幕"},
        {D::AreaModeFirstId + 3, {289, 104, 393, 121}, L"选定区域"},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.id);
      HWND control = GetDlgItem(dialog, row.id);
      EXPECT_NE(control, nullptr);
      EXPECT_EQ(RectOf(PlaceOf(control)), row.place);
      // A null caption marks a field whose text is not checked here: the name depends on the time,
      // and a hot-key field has no plain caption.
      if (row.caption) {
        EXPECT_EQ(TextOf(control), row.caption);
      }
      EXPECT_TRUE(IsWindowEnabled(control));
    }
    // Group boxes and labels, found by their captions, at their places' top left corners.
    struct Static {
      const wchar_t* caption;
      long left, top;
    };
    const Static statics[] = {
        {L"录制帧率", 8, 8},
        {L"颜色质量", 8, 82},
        {L"其它选项", 96, 82},
        {L"文件保存", 8, 169},
        {L"自定义热键", 8, 240},
        {L"录制范围", 281, 8},
        {L"帧/秒", 65, 30},
        {L"名称", 16, 188},
        {L"路径", 16, 211},
        {L"开始", 16, 259},
        {L"暂停", 16, 280},
        {L"停止", 16, 301},
        {L"每秒录制帧数,它是制约屏幕录像流畅程度和录像文件体积的一个关键参数。可选1～20帧,默认6帧。", 104, 22},
    };
    for (const Static& s : statics) {
      SCOPED_TRACE(WideTextWin32::ToUtf8(s.caption));
      HWND found = nullptr;
      // Labels and group boxes have the id 0, so they are searched by caption among the children.
      // The id check keeps a numbered control with the same caption from being taken for one.
      for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (TextOf(c) == s.caption && GetDlgCtrlID(c) == 0) found = c;
      EXPECT_NE(found, nullptr);
      EXPECT_EQ(PlaceOf(found).left, s.left);
      EXPECT_EQ(PlaceOf(found).top, s.top);
    }
    HWND frameRate = GetDlgItem(dialog, D::FrameRateId);
    EXPECT_EQ(PlaceOf(frameRate).left, 19);
    EXPECT_EQ(PlaceOf(frameRate).top, 26);
    EXPECT_EQ(PlaceOf(frameRate).right, 19 + 41);
    EXPECT_EQ(SendMessageW(frameRate, CB_GETCOUNT, 0, 0), 20);
    EXPECT_EQ(TextOf(frameRate), L"6");
    // The low two bits of the style hold the kind of combo box: 1 is simple, 2 drop-down with an
    // edit field, 3 a plain list.
    EXPECT_EQ(GetWindowLongPtrW(frameRate, GWL_STYLE) & 3, CBS_DROPDOWN) << "an edit field to type in";
    EXPECT_EQ(IsDlgButtonChecked(dialog, D::DepthFirstId + 1), BST_CHECKED);
    const std::wstring name = TextOf(GetDlgItem(dialog, D::FileNameId));
    // The name comes from the real clock, so its form alone is checked: 4 characters of prefix, 6
    // of date, an underscore, 6 of time and 4 of extension make 21, and the extension starts at 21
    // - 4 = 17.
    EXPECT_EQ(name.size(), 21u);
    EXPECT_EQ(name.substr(0, 4), L"SCR_");
    EXPECT_EQ(name.substr(17), L".exe");
    // The control answers with the virtual key in the low byte and the modifiers in the high byte,
    // unlike the options file, which keeps the modifiers in other bits.
    EXPECT_EQ(SendMessageW(GetDlgItem(dialog, D::HotKeyFirstId + 2), HKM_GETHOTKEY, 0, 0),
              MAKEWORD(VK_F10, HOTKEYF_CONTROL | HOTKEYF_ALT));
    // The placeholder is grey.
    HDC dc = CreateCompatibleDC(nullptr);
    // An edit field asks its parent for its colours with this message. Sending it with a memory
    // context makes the dialog set its colour there, where it can be read back without looking at
    // the screen.
    SendMessageW(dialog, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, D::FolderId)));
    EXPECT_EQ(GetTextColor(dc), RGB(128, 128, 128));
    DeleteDC(dc);
    // The primary screen by default: neither the monitor list nor "choose when recording starts" applies.
    EXPECT_EQ(IsDlgButtonChecked(dialog, D::AreaModeFirstId), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, D::MonitorListId)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, D::ChooseAtStartId)));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, D::FileNameId));
    return true;
  });
  // Tab from the name field, each press after the last one has been handled.
  script.Then([&] {
    // Acts on every third call, so that the previous key press has been dispatched before the
    // focus is read.
    if (++ticks % 3 != 0) return false;
    // On the third tick no Tab has been pressed yet, so nothing is recorded. From the sixth on,
    // each round notes where the last Tab led.
    if (ticks > 3) {
      HWND focus = GetFocus();
      if (focus && GetParent(focus) != dialog) focus = GetParent(focus);  // the frame-rate box's edit field
      focusIds.push_back(GetDlgCtrlID(focus));
    }
    // The ring has 18 stops, so 21 entries go once round and three further, which shows that the
    // order wraps.
    if (focusIds.size() == 21) return true;
    PressCombination({VK_TAB});
    return false;
  });
  // Neither Enter nor Esc closes the dialog.
  script.Then([&] {
    PressCombination({VK_ESCAPE});
    PressCombination({VK_RETURN});
    // The counter is shared with the Tab step and starts again here, so the next step can wait for
    // both keys to be handled.
    ticks = 0;
    return true;
  });
  script.Then([&] {
    // Waiting six calls gives Esc and Enter time to act. The dialog must still be there, and
    // Cancel then ends it so that the click on Start can return.
    if (++ticks < 6) return false;
    EXPECT_TRUE(IsWindowVisible(dialog));
    SendMessageW(GetDlgItem(dialog, D::CancelButtonId), BM_CLICK, 0, 0);
    return true;
  });
  ClickBar(16, 16);  // Start
  ASSERT_TRUE(PumpUntil([&] { return script.Finished(); }, 30s));
  const int o = D::OptionFirstId;
  const std::vector<int> expected = {
      D::FolderId,
      D::BrowseButtonId,
      D::FrameRateId,
      D::DepthFirstId + 1,  // the chosen depth
      o + int(DialogOption::CaptureLayeredWindows),
      o + int(DialogOption::HideBarWhileRecording),
      o + int(DialogOption::MarkClicks),
      o + int(DialogOption::RecordSound),
      D::HotKeyFirstId,
      D::HotKeyFirstId + 1,
      D::HotKeyFirstId + 2,
      o + int(DialogOption::PromptBeforeStart),
      o + int(DialogOption::PromptAfterPause),
      o + int(DialogOption::PromptAfterStop),
      D::AreaModeFirstId,  // the chosen mode; the list and the box are disabled
      D::OkButtonId,
      D::CancelButtonId,
      D::FileNameId,
      D::FolderId,
      D::BrowseButtonId,
      D::FrameRateId,
  };
  EXPECT_EQ(focusIds, expected);
  // Cancel: no recording, Stop down, and the options written all the same.
  EXPECT_EQ(State(), RecorderState::Idle);
  EXPECT_EQ(bar->PressedButton(), BarButton::Stop);
  EXPECT_FALSE(Dialog());
  const auto ini = ReadAll(dir / "quorvane.ini");
  // EndTips was not in the options file written above, so finding it shows that the bar saved its
  // options although the dialog was cancelled.
  EXPECT_NE(std::string(ini.begin(), ini.end()).find("EndTips=1"), std::string::npos);
}

TEST_F(BarWin32Test, OkRecordsIntoTheNamedFileAndAClickOnTheTrayIconBringsTheBarBack) {
  Open();
  // Accepts the dialog with the defaults of a first run, as no options file was written.
  StartRecording(L"first.exe");
  // DynamicTray is on at a first run: the bar went into the tray.
  EXPECT_FALSE(IsWindowVisible(Window()));
  ASSERT_TRUE(PumpUntil([] { return WineTrayIcons().size() == 1; })) << "the icon is not in Wine's tray";
  EXPECT_TRUE(bar->Tray().Shown());
  // Long enough for several frames at the default rate of 6 a second: 1.2 s gives about 7, and at
  // least 4 are asked for below.
  PumpFor(1200ms);
  ClickAt(MiddleOf(WineTrayIcons().front()));
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Window()) != FALSE; })) << "the click did not reach the bar";
  EXPECT_TRUE(PumpUntil([] { return WineTrayIcons().empty(); })) << "the icon stays";
  EXPECT_EQ(State(), RecorderState::Recording) << "the recording goes on";
  // The readout shows 0KB at the start, so another text proves that it followed the recording
  // while the bar was hidden.
  EXPECT_NE(TextOf(bar->GetControls().sizeLabel), L"0KB");
  ClickBar(60, 16);  // Stop
  ASSERT_TRUE(PumpUntil([&] { return State() == RecorderState::Idle; }));

  const RecordingReader reader = RecordingReader::Open(dir / "first.exe");
  EXPECT_TRUE(reader.Finished());
  EXPECT_GE(reader.Frames().size(), 4u);
  // The dialog's default depth, the second radio button, is 8 bit.
  EXPECT_EQ(reader.BitsPerPixel(), 8);
  // The stub length read from the recording has to equal the size of the stub file that the bar
  // was given.
  EXPECT_EQ(reader.StubLength(), static_cast<int64_t>(ReadAll(QUORVANE_WIN32_STUB).size()));
  const auto ini = ReadAll(dir / "quorvane.ini");
  EXPECT_NE(std::string(ini.begin(), ini.end()).find("Frame=5"), std::string::npos);
}

TEST_F(BarWin32Test, TheTrayMenuEnablesItsCommandsByState) {
  // With DynamicTray off the bar stays visible when a recording starts, so here it goes into the
  // tray through its Minimise button alone.
  Open("[Option]\nDynamicTray=0\n");
  ClickBar(243, 16);  // Minimise
  ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(Window()) && WineTrayIcons().size() == 1; }));

  MenuStates idle = RightClickTrayIcon();
  ASSERT_TRUE(idle.shown);
  EXPECT_TRUE(idle.start);
  EXPECT_FALSE(idle.pause);
  EXPECT_FALSE(idle.stop);
  EXPECT_TRUE(idle.about);
  EXPECT_TRUE(idle.exit);

  // Start from the menu: the dialog, then a recording.
  {
    // The block ends the script's life before RightClickTrayIcon creates one of its own.
    ModalScript script;
    script.Then(AcceptDialogWithName(L"menu.exe"));
    // Posted and not sent: Start opens a modal dialog, and a sent message would not return until
    // that had closed.
    PostMessageW(Window(), WM_COMMAND, BarWindowWin32::StartItemId, 0);
    ASSERT_TRUE(PumpUntil([&] { return script.Finished() && State() == RecorderState::Recording; }));
  }
  MenuStates recording = RightClickTrayIcon();
  EXPECT_FALSE(recording.start);
  EXPECT_TRUE(recording.pause);
  EXPECT_TRUE(recording.stop);

  PostMessageW(Window(), WM_COMMAND, BarWindowWin32::PauseItemId, 0);
  ASSERT_TRUE(PumpUntil([&] { return State() == RecorderState::Paused; }));
  MenuStates paused = RightClickTrayIcon();
  // While paused, Start is the way to resume, so it is enabled again and Pause is not.
  EXPECT_TRUE(paused.start);
  EXPECT_FALSE(paused.pause);
  EXPECT_TRUE(paused.stop);
  EXPECT_EQ(WineTrayIcons().size(), 1u) << "one icon, whatever the state";

  PostMessageW(Window(), WM_COMMAND, BarWindowWin32::StopItemId, 0);
  ASSERT_TRUE(PumpUntil([&] { return State() == RecorderState::Idle; }));
  EXPECT_TRUE(RecordingReader::Open(dir / "menu.exe").Finished());
}

TEST_F(BarWin32Test, ThePauseHotKeyPausesWithItsPromptAndTheStopKeyStopsWithItsOwn) {
  Open("[Option]\nDynamicTray=0\nHotKey2=" + std::to_string(kCtrlAltF9) + "\nHotKey3=" + std::to_string(kCtrlAltF10) +
       "\n");
  StartRecording(L"keys.exe");
  wchar_t item[64] = {};
  GetMenuStringW(bar->GetControls().menu, BarWindowWin32::PauseItemId, item, 64, MF_BYCOMMAND);
  // Menu text after a tab is drawn at the right edge as the shortcut. The caption changes with the
  // recording, as the check after the stop shows.
  EXPECT_EQ(std::wstring(item), L"暂停\tCtrl+Alt+F9") << "the menu shows the key while it is registered";
  PumpFor(800ms);

  ShownMessage pausePrompt;
  // Both start at values other than the expected ones, so a callback that never ran fails the
  // checks below.
  RecorderState stateAtPrompt = RecorderState::Idle;
  BarButton downAtPrompt = BarButton::Stop;
  {
    ModalScript script;
    // The state is sampled while the prompt is still open, which shows that the pause took effect
    // before the prompt and not after its OK.
    script.Then(AnswerMessageBox(IDOK, pausePrompt, [&] {
      stateAtPrompt = State();
      downAtPrompt = bar->PressedButton();
    }));
    PressCombination({VK_CONTROL, VK_MENU, VK_F9});
    ASSERT_TRUE(PumpUntil([&] { return script.Finished(); })) << "no pause prompt";
  }
  EXPECT_EQ(pausePrompt.text, L"屏幕录像已经暂停\t");
  EXPECT_EQ(pausePrompt.caption, L"Quorvane");
  EXPECT_EQ(stateAtPrompt, RecorderState::Paused) << "the prompt comes after the pause";
  EXPECT_EQ(downAtPrompt, BarButton::Pause);

  ShownMessage stopPrompt;
  {
    ModalScript script;
    // stateAtPrompt still holds Paused from the first prompt, so finding Idle proves that the
    // recorder had stopped before the second one appeared.
    script.Then(AnswerMessageBox(IDOK, stopPrompt, [&] { stateAtPrompt = State(); }));
    PressCombination({VK_CONTROL, VK_MENU, VK_F10});
    ASSERT_TRUE(PumpUntil([&] { return script.Finished(); })) << "no stop prompt";
  }
  EXPECT_EQ(stateAtPrompt, RecorderState::Idle);
  EXPECT_EQ(bar->PressedButton(), BarButton::Stop);
  // Size and duration are taken from the bar's readouts, which still show the finished recording.
  // The message has to agree with them, whatever the exact values are.
  const std::wstring expected = L"屏幕录像已经停止\t\r\r文件路径: " + WideTextWin32::FromUtf8(dir / "keys.exe") +
                                L"\t\r文件大小: " + TextOf(bar->GetControls().sizeLabel) + L"\t\r录像时长: " +
                                TextOf(bar->GetControls().timeLabel) + L"\t";
  EXPECT_EQ(stopPrompt.text, expected);
  GetMenuStringW(bar->GetControls().menu, BarWindowWin32::PauseItemId, item, 64, MF_BYCOMMAND);
  EXPECT_EQ(std::wstring(item), L"暂停") << "no key once the recording stopped";
  const RecordingReader reader = RecordingReader::Open(dir / "keys.exe");
  EXPECT_TRUE(reader.Finished());
  EXPECT_GE(reader.Frames().size(), 2u);
}

// The screen's pixels under a window.
std::vector<COLORREF> PixelsOf(HWND window) {
  // Reads the screen and not the window's own drawing, so the icon must be uncovered when this
  // runs. Pixels are stored row by row from the top left, so two captures can be compared
  // directly.
  RECT r{};
  GetWindowRect(window, &r);
  std::vector<COLORREF> pixels;
  HDC screen = GetDC(nullptr);
  for (long y = r.top; y < r.bottom; ++y)
    for (long x = r.left; x < r.right; ++x) pixels.push_back(GetPixel(screen, x, y));
  ReleaseDC(nullptr, screen);
  return pixels;
}

TEST_F(BarWin32Test, TheTrayIconShowsEachStateWithItsOwnPicture) {
  Open("[Option]\nDynamicTray=0\n");
  ClickBar(243, 16);  // Minimise
  ASSERT_TRUE(PumpUntil([&] { return WineTrayIcons().size() == 1; }));
  // The tray draws the icon some time after it appears or changes, so each capture is preceded by
  // a pause.
  PumpFor(500ms);
  const auto idle = PixelsOf(WineTrayIcons().front());
  {
    ModalScript script;
    script.Then(AcceptDialogWithName(L"icons.exe"));
    PostMessageW(Window(), WM_COMMAND, BarWindowWin32::StartItemId, 0);
    ASSERT_TRUE(PumpUntil([&] { return script.Finished() && State() == RecorderState::Recording; }));
  }
  PumpFor(500ms);
  const auto recording = PixelsOf(WineTrayIcons().front());
  PostMessageW(Window(), WM_COMMAND, BarWindowWin32::PauseItemId, 0);
  ASSERT_TRUE(PumpUntil([&] { return State() == RecorderState::Paused; }));
  PumpFor(500ms);
  const auto paused = PixelsOf(WineTrayIcons().front());
  EXPECT_NE(idle, recording);
  EXPECT_NE(recording, paused);
  // The third pair is checked as well, since two differences in a row do not rule out that idle
  // and paused share a picture.
  EXPECT_NE(idle, paused);
  // Back on the screen, the bar goes on; the icon goes.
  ClickAt(MiddleOf(WineTrayIcons().front()));
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Window()) && WineTrayIcons().empty(); }));
  EXPECT_EQ(State(), RecorderState::Paused);
}

TEST_F(BarWin32Test, ExitWhileRecordingAsksAndYesCompletesTheFileAndEndsTheLoop) {
  Open("[Option]\nDynamicTray=0\n");
  StartRecording(L"exit.exe");
  PumpFor(500ms);
  ShownMessage question;
  ModalScript script;
  // The answer is queued before the click on Exit, because the question is modal and holds up the
  // handler until it is answered.
  script.Then(AnswerMessageBox(IDYES, question));
  ClickBar(265, 16);  // Exit
  ASSERT_TRUE(PumpUntil([&] { return QuitPosted(); })) << "the program's loop is not told to end";
  EXPECT_EQ(question.text, L"正在进行屏幕录像,确认退出?");
  EXPECT_EQ(question.caption, L"Quorvane v0.2");
  // The window is gone but the bar object still lives until TearDown, so its logic can be asked
  // for the state.
  EXPECT_FALSE(IsWindow(Window()));
  EXPECT_EQ(State(), RecorderState::Idle);
  EXPECT_TRUE(RecordingReader::Open(dir / "exit.exe").Finished());
  const auto ini = ReadAll(dir / "quorvane.ini");
  // The bar was never moved, so the top written on exit is the default one, 149.
  EXPECT_NE(std::string(ini.begin(), ini.end()).find("SelfTop=149"), std::string::npos) << "the place is kept";
}

TEST_F(BarWin32Test, AboutFromTheMenuShowsTheVersion) {
  Open();
  ShownMessage about;
  {
    ModalScript script;
    script.Then(AnswerMessageBox(IDOK, about));
    PostMessageW(Window(), WM_COMMAND, BarWindowWin32::AboutItemId, 0);
    ASSERT_TRUE(PumpUntil([&] { return script.Finished(); }));
  }
  EXPECT_EQ(about.text, L"Quorvane v0.2\t");
  EXPECT_EQ(about.caption, L"About");
}

TEST_F(BarWin32Test, AMissingPlayerStubIsReportedAndEndsTheProgram) {
  // Set before Open, which copies the path into the bar's parts.
  stubPath = dir / "HeadFile.hdf";  // not there
  Open();
  ShownMessage missing;
  ModalScript script;
  script.Then(AcceptDialogWithName(L"never.exe"));
  // Steps run in order: the dialog is accepted first, and the message about the missing stub is
  // answered next.
  script.Then(AnswerMessageBox(IDOK, missing));
  ClickBar(16, 16);
  ASSERT_TRUE(PumpUntil([&] { return QuitPosted() && script.Finished(); }));
  EXPECT_EQ(missing.text, L"缺少文件 HeadFile.hdf,程序终止运行!  ");
  EXPECT_EQ(missing.caption, L"提示");
  EXPECT_FALSE(IsWindow(Window()));
  // The stub is found missing without leaving an empty or partial recording behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "never.exe"));
  const auto ini = ReadAll(dir / "quorvane.ini");
  EXPECT_NE(std::string(ini.begin(), ini.end()).find("[Option]"), std::string::npos) << "written all the same";
}

TEST_F(BarWin32Test, SoundWithoutAMicrophoneRecordsSilentlyAndSaysSo) {
  // A microphone that cannot be had, as on a machine without an input device.
  sound = true;
  Open("[Option]\nDynamicTray=0\nSound=1\n");
  ShownMessage warning;
  ModalScript script;
  script.Then(AcceptDialogWithName(L"silent.exe"));
  // The warning comes after OK in the dialog and needs an answer of its own, so it is the second
  // step.
  script.Then(AnswerMessageBox(IDOK, warning));
  ClickBar(16, 16);
  ASSERT_TRUE(PumpUntil([&] { return script.Finished(); }));
  EXPECT_NE(warning.text.find(L"no microphone"), std::wstring::npos) << WideTextWin32::ToUtf8(warning.text);
  EXPECT_EQ(State(), RecorderState::Recording) << "the recording goes on";
  PumpFor(400ms);
  ClickBar(60, 16);
  ASSERT_TRUE(PumpUntil([&] { return State() == RecorderState::Idle; }));
  const RecordingReader reader = RecordingReader::Open(dir / "silent.exe");
  EXPECT_EQ(reader.Header().HasSound, 1) << "a failed microphone keeps the sound flag";
  // The header still says that there is sound, so a reader has to cope with a recording that has
  // the flag and no audio bytes.
  EXPECT_EQ(reader.TotalAudioBytes(), 0);
}

TEST_F(BarWin32Test, APointerRestingOnAButtonShowsItsHint) {
  Open();
  const HWND tips = bar->GetControls().toolTips;
  ClickAt(OnScreen(Window(), 150, 40));  // below the bar, away from it
  PumpFor(300ms);
  SetCursorPos(OnScreen(Window(), 242, 15).x, OnScreen(Window(), 242, 15).y);
  PumpFor(100ms);
  // Two moves one pixel apart, both inside the Minimise button, make sure that a move arrives
  // there. The hint's delay counts from it.
  SetCursorPos(OnScreen(Window(), 243, 16).x, OnScreen(Window(), 243, 16).y);
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tips) != FALSE; }, 15s)) << "no hint";
  wchar_t hint[80] = {};
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V1_SIZE;
  tool.lpszText = hint;
  ASSERT_TRUE(SendMessageW(tips, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
  // The current tool is identified by its button's handle, so a hint left showing for another
  // button would fail here.
  EXPECT_EQ(tool.uId, reinterpret_cast<UINT_PTR>(bar->GetControls().hideButton));
  // The call above filled in the owner and id of the current tool, so the same structure now asks
  // for that tool's text.
  SendMessageW(tips, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
  EXPECT_EQ(std::wstring(hint), L"最小化Vandrel精简录象设备");
}

TEST_F(BarWin32Test, AHotKeyFieldTakesACombinationAndEnablesItsPrompt) {
  Open();
  using D = SettingsDialogWin32;
  const int stopPrompt = D::OptionFirstId + int(DialogOption::PromptAfterStop);
  HWND dialog = nullptr;
  bool disabledAtFirst = false;
  LRESULT typed = 0;
  bool enabledAfter = false;
  int ticks = 0;
  ModalScript script;
  script.Then([&] {
    dialog = Dialog();
    if (!dialog) return false;
    // A first run has no hot keys, so the stop prompt must be disabled before a key is typed.
    disabledAtFirst = !IsWindowEnabled(GetDlgItem(dialog, stopPrompt));
    ClickAt(MiddleOf(GetDlgItem(dialog, D::HotKeyFirstId + 2)));
    return true;
  });
  script.Then([&] {
    // The click is handled later, so the keys are sent once the field really has the focus.
    // Earlier they would go to another control.
    if (GetFocus() != GetDlgItem(dialog, D::HotKeyFirstId + 2)) return false;
    PressCombination({VK_CONTROL, VK_SHIFT, VK_F9});
    return true;
  });
  script.Then([&] {
    // The key press needs a few rounds of the message loop before the field and the prompt box
    // reflect it.
    if (++ticks < 4) return false;
    typed = SendMessageW(GetDlgItem(dialog, D::HotKeyFirstId + 2), HKM_GETHOTKEY, 0, 0);
    enabledAfter = IsWindowEnabled(GetDlgItem(dialog, stopPrompt));
    SendMessageW(GetDlgItem(dialog, D::OkButtonId), BM_CLICK, 0, 0);
    return true;
  });
  ClickBar(16, 16);
  ASSERT_TRUE(PumpUntil([&] { return script.Finished() && State() == RecorderState::Recording; }, 20s));
  EXPECT_TRUE(disabledAtFirst) << "no key, no prompt";
  EXPECT_EQ(typed, MAKEWORD(VK_F9, HOTKEYF_CONTROL | HOTKEYF_SHIFT));
  EXPECT_TRUE(enabledAfter);
  // The key is taken for the recording: the menu shows it beside Stop.
  wchar_t item[64] = {};
  GetMenuStringW(bar->GetControls().menu, BarWindowWin32::StopItemId, item, 64, MF_BYCOMMAND);
  EXPECT_EQ(std::wstring(item), L"停止\tShift+Ctrl+F9");
  const auto ini = ReadAll(dir / "quorvane.ini");
  // Ctrl 0x4000, Shift 0x2000 and VK_F9 0x78 add up to 0x6078, which is written in decimal as
  // 24696.
  EXPECT_NE(std::string(ini.begin(), ini.end()).find("HotKey3=" + std::to_string(0x6078)), std::string::npos);
}

TEST_F(BarWin32Test, AnEmptiedFolderFieldGetsThePlaceholderBackAndATypedFolderIsMadeForTheRecording) {
  Open("[Option]\nDynamicTray=0\n");
  using D = SettingsDialogWin32;
  HWND dialog = nullptr, folder = nullptr;
  std::wstring placeholderAgain;
  COLORREF colourAgain = 0;
  // This folder does not exist yet. Opening the recording in it at the end shows that it was
  // created.
  const std::wstring newFolder = WideTextWin32::FromUtf8(dir / "made");
  // dialog is captured by reference, because it is still null here and is set by the first step.
  auto colourOf = [&](HWND field) {
    HDC dc = CreateCompatibleDC(nullptr);
    SendMessageW(dialog, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(field));
    const COLORREF colour = GetTextColor(dc);
    DeleteDC(dc);
    return colour;
  };
  ModalScript script;
  script.Then([&] {
    dialog = Dialog();
    if (!dialog) return false;
    folder = GetDlgItem(dialog, D::FolderId);
    ClickAt(MiddleOf(folder));
    return true;
  });
  script.Then([&] {
    if (GetFocus() != folder) return false;
    // Selecting everything makes the single Backspace empty the field. The Tab then leaves it,
    // which is when the placeholder should return.
    SendMessageW(folder, EM_SETSEL, 0, -1);
    PressCombination({VK_BACK});
    PressCombination({VK_TAB});
    return true;
  });
  script.Then([&] {
    // Text and colour are read once the focus has left, since the field is still empty until then.
    if (GetFocus() == folder) return false;
    placeholderAgain = TextOf(folder);
    colourAgain = colourOf(folder);
    // Away from the first click, which would make this one the second of a double click.
    POINT at = MiddleOf(folder);
    at.x -= 40;
    ClickAt(at);
    return true;
  });
  script.Then([&] {
    if (GetFocus() != folder) return false;
    // The placeholder is ordinary text in the field, so it is selected for the typed path to
    // replace it and not be added to it.
    SendMessageW(folder, EM_SETSEL, 0, -1);
    TypeText(newFolder);
    return true;
  });
  script.Then([&] {
    // The typed characters arrive one by one, so OK is pressed once the whole path is in the
    // field.
    if (TextOf(folder) != newFolder) return false;
    SetWindowTextW(GetDlgItem(dialog, D::FileNameId), L"typed.exe");
    SendMessageW(GetDlgItem(dialog, D::OkButtonId), BM_CLICK, 0, 0);
    return true;
  });
  ClickBar(16, 16);
  ASSERT_TRUE(PumpUntil([&] { return script.Finished() && State() == RecorderState::Recording; }, 30s));
  EXPECT_EQ(placeholderAgain, L"<当前路径>");
  EXPECT_EQ(colourAgain, RGB(128, 128, 128));
  PumpFor(300ms);
  ClickBar(60, 16);
  ASSERT_TRUE(PumpUntil([&] { return State() == RecorderState::Idle; }));
  EXPECT_TRUE(RecordingReader::Open((dir.Path() / "made" / "typed.exe").string()).Finished())
      << "recorded into the folder made for it";
}

}  // namespace
}  // namespace quorvane::test
