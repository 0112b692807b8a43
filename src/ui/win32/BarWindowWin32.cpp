#include "ui/win32/BarWindowWin32.h"

#include <commctrl.h>
#include <windowsx.h>

#include <stdexcept>

#include "app/BarTexts.h"
#include "platform/win32/WideTextWin32.h"
#include "ui/win32/GlyphsWin32.h"
#include "ui/win32/SettingsDialogWin32.h"

namespace quorvane {
namespace {

constexpr wchar_t ReadoutClass[] = L"QuorvaneReadout";
// Names the window's one timer: SetTimer and KillTimer use it, and WM_TIMER compares against it.
constexpr UINT_PTR FrameTimerId = 1;

std::wstring Wide(const std::string& text) { return WideTextWin32::FromUtf8(text); }

std::wstring CaptionOf(BarCommand command) { return Wide(BarTexts::MenuCommand(command)); }

// The DPI of the window's monitor: GetDpiForWindow from Windows 10 on, the system's before.
unsigned DpiOfWindow(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow) {
    if (const UINT dpi = getDpiForWindow(window)) return dpi;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<unsigned>(dpi) : 96;
}

// The buttons' places in the design: left edge and width, all 22 high at the top 5.
struct ButtonPlace {
  int id, left, width;
};
constexpr ButtonPlace ButtonPlaces[] = {
    {BarWindowWin32::StartButtonId, 5, 22},  {BarWindowWin32::PauseButtonId, 27, 22},
    {BarWindowWin32::StopButtonId, 49, 22},  {BarWindowWin32::HideButtonId, 232, 22},
    {BarWindowWin32::ExitButtonId, 254, 22},
};

UINT ItemIdOf(BarCommand command) {
  switch (command) {
    case BarCommand::About: return BarWindowWin32::AboutItemId;
    case BarCommand::Start: return BarWindowWin32::StartItemId;
    case BarCommand::Pause: return BarWindowWin32::PauseItemId;
    case BarCommand::Stop: return BarWindowWin32::StopItemId;
    case BarCommand::Exit: return BarWindowWin32::ExitItemId;
  }
  return 0;
}

}  // namespace

void BarWindowWin32::RegisterClasses() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW bar{};
  bar.cbSize = sizeof bar;
  bar.lpfnWndProc = BarProc;
  bar.hInstance = instance;
  bar.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A class background may be a system colour index plus one in place of a brush; the added one
  // keeps colour 0 apart from "no brush".
  bar.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  bar.lpszClassName = WindowClass;
  RegisterClassExW(&bar);  // a second bar of the same program finds it registered
  WNDCLASSEXW readout{};
  readout.cbSize = sizeof readout;
  readout.lpfnWndProc = ReadoutProc;
  readout.hInstance = instance;
  readout.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  readout.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  readout.lpszClassName = ReadoutClass;
  RegisterClassExW(&readout);
}

BarWindowWin32::BarWindowWin32(BarController::Parts parts) {
  RegisterClasses();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // No border and no caption: the window is the raised panel, and its free area is the handle
  // that drags it. The title names the taskbar button.
  CreateWindowExW(0, WindowClass, Wide(BarController::AppTitle).c_str(),
                  WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, BarController::DefaultLeft,
                  BarController::DefaultTop, Width, Height, nullptr, nullptr, instance, this);
  if (!window_)
    throw std::runtime_error("the bar's window cannot be made: " + WideTextWin32::SystemMessage(GetLastError()));

  ui_.toolTips =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance, nullptr);
  ui_.startButton = MakeButton(StartButtonId, 5, 22, Wide(BarTexts::StartHint).c_str());
  ui_.pauseButton = MakeButton(PauseButtonId, 27, 22, Wide(BarTexts::PauseHint).c_str());
  ui_.stopButton = MakeButton(StopButtonId, 49, 22, Wide(BarTexts::StopHint).c_str());
  ui_.hideButton = MakeButton(HideButtonId, 232, 22, Wide(BarTexts::HideHint).c_str());
  ui_.exitButton = MakeButton(ExitButtonId, 254, 22, Wide(BarTexts::ExitHint).c_str());
  // Of no size, so it cannot be seen or clicked: About is reached through the tray's menu.
  ui_.aboutButton = MakeButton(AboutButtonId, 0, 0, Wide(BarTexts::AboutHint).c_str());
  SetWindowPos(ui_.aboutButton, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);

  ui_.readoutPanel =
      CreateWindowExW(0, ReadoutClass, L"", WS_CHILD | WS_VISIBLE, 77, 5, 151, 22, window_, nullptr, instance, nullptr);
  ui_.timeLabel = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 8, 5, 0, 13,
                                  ui_.readoutPanel, nullptr, instance, nullptr);
  ui_.sizeLabel = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 80, 5, 0, 13,
                                  ui_.readoutPanel, nullptr, instance, nullptr);
  ApplyDpi(DpiOfWindow(window_));

  ui_.menu = CreatePopupMenu();
  AppendMenuW(ui_.menu, MF_STRING, AboutItemId, CaptionOf(BarCommand::About).c_str());
  AppendMenuW(ui_.menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(ui_.menu, MF_STRING, StartItemId, CaptionOf(BarCommand::Start).c_str());
  AppendMenuW(ui_.menu, MF_STRING, PauseItemId, CaptionOf(BarCommand::Pause).c_str());
  AppendMenuW(ui_.menu, MF_STRING, StopItemId, CaptionOf(BarCommand::Stop).c_str());
  AppendMenuW(ui_.menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(ui_.menu, MF_STRING, ExitItemId, CaptionOf(BarCommand::Exit).c_str());

  tray_ = std::make_unique<TrayIconWin32>(window_, Wide(BarController::VersionText).c_str());
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(tray_->Picture(RecorderState::Idle)));
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(tray_->Picture(RecorderState::Idle)));
  taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");

  logic_ = std::make_unique<BarController>(*this, std::move(parts));
  logic_->OnWindowCreated();
}

BarWindowWin32::~BarWindowWin32() {
  // The logic stops a recording still running while the window it reports to still exists.
  logic_.reset();
  // window_ is already null if the user closed the bar. Otherwise WM_DESTROY arrives inside this
  // call and uses tray_, so the tray object must go after the window, not before it.
  if (window_) DestroyWindow(window_);
  tray_.reset();
  // The menu is not attached to the window, so destroying the window does not free it.
  if (ui_.menu) DestroyMenu(ui_.menu);
  if (font_) DeleteObject(font_);
}

// For a child window the menu argument carries the control's id, which comes back in WM_COMMAND
// and in CtlID when the button is drawn.
HWND BarWindowWin32::MakeButton(int id, int left, int width, const wchar_t* hint) {
  HWND button = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, left, 5, width, 22, window_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V1_SIZE;  // understood by every version of the common controls
  // The tool is identified by the button's handle, and the tooltip control subclasses the button
  // to see the mouse itself, so no mouse messages need to be relayed.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(button);
  tool.lpszText = const_cast<wchar_t*>(hint);
  SendMessageW(ui_.toolTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  return button;
}

void BarWindowWin32::ApplyDpi(unsigned dpi) {
  dpi_ = dpi == 0 ? 96 : dpi;
  HFONT font = CreateFontW(-Scaled(11), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
  for (HWND label : {ui_.timeLabel, ui_.sizeLabel})
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (font_) DeleteObject(font_);
  font_ = font;
  constexpr UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  for (const ButtonPlace& b : ButtonPlaces)
    SetWindowPos(GetDlgItem(window_, b.id), nullptr, Scaled(b.left), Scaled(5), Scaled(b.width), Scaled(22), flags);
  SetWindowPos(ui_.readoutPanel, nullptr, Scaled(77), Scaled(5), Scaled(151), Scaled(22), flags);
  SetWindowPos(ui_.timeLabel, nullptr, Scaled(8), Scaled(5), 0, Scaled(13), flags);
  SetWindowPos(ui_.sizeLabel, nullptr, Scaled(80), Scaled(5), 0, Scaled(13), flags);
  SetWindowPos(window_, nullptr, 0, 0, Scaled(Width), Scaled(Height), flags | SWP_NOMOVE);
  SetLabel(ui_.timeLabel, timeText_);
  SetLabel(ui_.sizeLabel, sizeText_);
  InvalidateRect(window_, nullptr, TRUE);
}

void BarWindowWin32::Show() {
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
}

// Posts instead of calling, so the caller does not wait and the logic runs on the window's own
// thread when Handle takes the message.
void BarWindowWin32::PostHotKey(HotKeyAction action) {
  PostMessageW(window_, HotKeyMessage, static_cast<WPARAM>(action), 0);
}

LRESULT CALLBACK BarWindowWin32::BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<BarWindowWin32*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<BarWindowWin32*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages that come before WM_NCCREATE or after WM_NCDESTROY find no object here and get the
  // default treatment.
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  // The last message a window receives. Clearing both links keeps the destructor from destroying
  // the window a second time.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

// Needs no object, as it only paints. The labels ask their parent for colours, so their white on
// black is set here and not in BarProc.
LRESULT CALLBACK BarWindowWin32::ReadoutProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CTLCOLORSTATIC: {  // white readouts on black
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
      SetBkColor(dc, RGB(0, 0, 0));
      return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
    }
    case WM_PAINT: {  // black, with a lowered outer bevel
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT r;
      GetClientRect(window, &r);
      DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
      EndPaint(window, &ps);
      return 0;
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT BarWindowWin32::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // Before the logic exists and after it is gone the window only paints.
  if (!logic_ && message != WM_PAINT && message != WM_DRAWITEM && message != WM_DESTROY)
    return DefWindowProcW(window_, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND:
      // Owner-drawn buttons report the second click of a double click apart; it is a click too.
      if (lParam == 0 || HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == BN_DOUBLECLICKED) OnCommand(LOWORD(wParam));
      return 0;
    case WM_DRAWITEM: DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_PAINT: Paint(); return 0;
    // The free area of the panel drags the bar; presses on the buttons and the readouts are theirs.
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (message == WM_LBUTTONDOWN) SetCapture(window_);
      logic_->OnDragPress(message == WM_LBUTTONDOWN, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_MOUSEMOVE: logic_->OnDragMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      logic_->OnDragRelease();
      if (GetCapture() == window_) ReleaseCapture();
      return 0;
    case WM_CAPTURECHANGED: logic_->OnDragRelease(); return 0;
    case WM_DPICHANGED: {
      // Moved to a monitor of another scale: the system suggests the place, the bar its size.
      ApplyDpi(HIWORD(wParam));
      const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested.left, suggested.top, Scaled(Width), Scaled(Height),
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_TIMER:
      if (wParam == FrameTimerId) logic_->OnFrameTimer();
      return 0;
    case TrayIconWin32::CallbackMessage:
      if (lParam == WM_LBUTTONUP) logic_->OnTrayClicked(TrayClick::Primary);
      if (lParam == WM_RBUTTONUP) logic_->OnTrayClicked(TrayClick::Context);
      return 0;
    case HotKeyMessage: logic_->OnHotKey(static_cast<HotKeyAction>(wParam)); return 0;
    case WM_INITMENUPOPUP:
      if (reinterpret_cast<HMENU>(wParam) == ui_.menu) logic_->OnMenuAboutToShow();
      return 0;
    case WM_ENDSESSION:
      // The session ends without closing its windows: a running recording is completed now.
      if (wParam) logic_->OnWindowClosing();
      return 0;
    case WM_CLOSE:
      // However the window is closed (Exit, the taskbar, the system): the recording is completed.
      if (!destroyed_) {
        logic_->OnWindowClosing();
        DestroyWindow(window_);
      }
      return 0;
    case WM_DESTROY:
      destroyed_ = true;
      KillTimer(window_, FrameTimerId);
      frameTimerRunning_ = false;
      tray_->Remove();
      PostQuitMessage(0);
      return 0;
    default:
      if (message == taskbarCreated_ && taskbarCreated_ != 0) {
        tray_->Restore();
        return 0;
      }
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

// Bar buttons and menu items have separate ids, though both reach the same logic calls. For the
// three grouped buttons the pressed look is set first, so whatever the logic shows afterwards
// replaces it.
void BarWindowWin32::OnCommand(int id) {
  auto press = [this](BarButton button) {
    // A click puts its button down and the other two up; the one already down stays down.
    ShowPressedButton(button);
  };
  switch (id) {
    case StartButtonId: press(BarButton::Start), logic_->OnStart(); break;
    case PauseButtonId: press(BarButton::Pause), logic_->OnPause(); break;
    case StopButtonId: press(BarButton::Stop), logic_->OnStop(); break;
    case HideButtonId: logic_->OnHideToTray(); break;
    case ExitButtonId: logic_->OnExit(); break;
    case AboutButtonId: logic_->OnAbout(); break;
    // The menu's commands leave the buttons as they are.
    case AboutItemId: logic_->OnAbout(); break;
    case StartItemId: logic_->OnStart(); break;
    case PauseItemId: logic_->OnPause(); break;
    case StopItemId: logic_->OnStop(); break;
    case ExitItemId: logic_->OnExit(); break;
    default: break;
  }
}

// The class brush has already filled the face, so only the raised edge is drawn. BeginPaint and
// EndPaint are needed even for so little: they validate the area, without which WM_PAINT would
// keep coming.
void BarWindowWin32::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window_, &ps);
  RECT r;
  GetClientRect(window_, &r);
  DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  EndPaint(window_, &ps);
}

void BarWindowWin32::DrawButton(const DRAWITEMSTRUCT& item) {
  GlyphsWin32::Glyph glyph = GlyphsWin32::Glyph::About;
  bool flat = false, down = false;
  switch (item.CtlID) {
    case StartButtonId: glyph = GlyphsWin32::Glyph::Start, flat = true, down = pressed_ == BarButton::Start; break;
    case PauseButtonId: glyph = GlyphsWin32::Glyph::Pause, flat = true, down = pressed_ == BarButton::Pause; break;
    case StopButtonId: glyph = GlyphsWin32::Glyph::Stop, flat = true, down = pressed_ == BarButton::Stop; break;
    case HideButtonId: glyph = GlyphsWin32::Glyph::Minimise; break;
    case ExitButtonId: glyph = GlyphsWin32::Glyph::Exit; break;
    default: break;
  }
  // down is the lasting state of the group, while ODS_SELECTED holds only as long as the button is
  // being pressed. Either one makes it look pushed in.
  const bool pushed = down || (item.itemState & ODS_SELECTED);
  RECT r = item.rcItem;
  if (down) {
    // The down button of the group on a lighter ground, as grouped toggle buttons show it.
    HBRUSH light = CreateSolidBrush(GetSysColor(COLOR_3DHILIGHT));
    FillRect(item.hDC, &r, light);
    // A brush created here must be deleted, or every repaint would leak one. The brush from
    // GetSysColorBrush belongs to the system and is left alone.
    DeleteObject(light);
  } else {
    FillRect(item.hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
  }
  // Flat buttons have no edge at rest and a thin sunken one when pushed; the others always show a
  // full edge.
  if (pushed)
    DrawEdge(item.hDC, &r, flat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
  else if (!flat)
    DrawEdge(item.hDC, &r, EDGE_RAISED, BF_RECT);
  const int offset = pushed ? 1 : 0;
  // Centres the 16-pixel glyph: in a 22-pixel button it starts at 3, or at 4 when pushed, which
  // makes it move with the button.
  GlyphsWin32::Draw(item.hDC, glyph, (r.right - r.left - 16) / 2 + offset, (r.bottom - r.top - 16) / 2 + offset);
}

void BarWindowWin32::SetLabel(HWND label, const std::string& text) {
  const std::wstring wide = Wide(text);
  SetWindowTextW(label, wide.c_str());
  // The label sizes itself to its text.
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, font_);
  SIZE size{};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  SetWindowPos(label, nullptr, 0, 0, size.cx, Scaled(13), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(label, nullptr, TRUE);
}

// Only records the choice and asks for a repaint; DrawButton reads pressed_ when the buttons are
// drawn. All three are repainted because one goes down as another comes up.
void BarWindowWin32::ShowPressedButton(BarButton button) {
  pressed_ = button;
  for (HWND b : {ui_.startButton, ui_.pauseButton, ui_.stopButton}) InvalidateRect(b, nullptr, TRUE);
}

void BarWindowWin32::SetBarVisible(bool visible) {
  if (!visible) {
    // Without an icon in the tray nothing could bring a hidden bar back: it is minimised instead.
    ShowWindow(window_, tray_->Shown() ? SW_HIDE : SW_MINIMIZE);
    return;
  }
  // Showing alone would leave a minimised bar in the taskbar, so that case needs SW_RESTORE.
  ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOW);
}

void BarWindowWin32::BringToForeground() {
  // A bar hidden in the tray is left alone and is not shown by this call.
  if (IsWindowVisible(window_)) SetForegroundWindow(window_);
}

BarPlace BarWindowWin32::Place() const {
  // A minimised window stands at (-32000, -32000): its place is the one it is restored to.
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (IsIconic(window_) && GetWindowPlacement(window_, &placement)) {
    const RECT& normal = placement.rcNormalPosition;
    // Those are work-area coordinates, off the screen's by a taskbar at the left or the top.
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromRect(&normal, MONITOR_DEFAULTTOPRIMARY), &info))
      return {normal.left + info.rcWork.left - info.rcMonitor.left, normal.top + info.rcWork.top - info.rcMonitor.top};
    return {normal.left, normal.top};
  }
  RECT r{};
  GetWindowRect(window_, &r);
  return {r.left, r.top};
}

void BarWindowWin32::MoveBar(BarPlace place) {
  SetWindowPos(window_, nullptr, place.Left, place.Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool BarWindowWin32::PlaceIsOnScreen(BarPlace place) const {
  // Enough of the bar to grab it by: its buttons' strip must lie on a screen.
  const RECT grip{place.Left, place.Top, place.Left + Scaled(80), place.Top + Scaled(Height)};
  HMONITOR monitor = MonitorFromRect(&grip, MONITOR_DEFAULTTONULL);
  if (!monitor) return false;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return false;
  RECT both{};
  IntersectRect(&both, &grip, &info.rcWork);
  return both.right - both.left >= Scaled(40);
}

void BarWindowWin32::ShowTrayIcon(RecorderState icon) {
  // Windows 10 and 11 put a new icon in the overflow area: the first hide of a run says where.
  if (tray_->Show(icon) && !balloonShown_) {
    balloonShown_ = true;
    tray_->ShowBalloon(Wide(BarController::VersionText).c_str(), Wide(BarTexts::TrayBalloon).c_str());
  }
}
void BarWindowWin32::ChangeTrayIcon(RecorderState icon) { tray_->Change(icon); }
void BarWindowWin32::RemoveTrayIcon() { tray_->Remove(); }

void BarWindowWin32::SetMenuCommandEnabled(BarCommand command, bool enabled) {
  EnableMenuItem(ui_.menu, ItemIdOf(command), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void BarWindowWin32::SetMenuCommandHotKey(BarCommand command, const HotKey& key) {
  // The text after a tab is shown as the item's key, without making it a key of this window.
  std::wstring text = CaptionOf(command);
  if (key.IsSet()) text += L"\t" + Wide(HotKeyText(key));
  MENUITEMINFOW item{};
  item.cbSize = sizeof item;
  // Only the text is replaced, so the item stays enabled or grey as it was.
  item.fMask = MIIM_STRING;
  item.dwTypeData = text.data();
  SetMenuItemInfoW(ui_.menu, ItemIdOf(command), FALSE, &item);
}

void BarWindowWin32::ShowMenuAtPointer() {
  POINT at{};
  GetCursorPos(&at);
  // The menu closes when the user clicks elsewhere only while the bar's thread is in front.
  SetForegroundWindow(window_);
  // Returns once the menu has closed. The chosen item arrives as WM_COMMAND with a zero lParam and
  // goes through OnCommand.
  TrackPopupMenu(ui_.menu, TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr);
  // An empty message that makes the thread turn back to its queue after the menu; without it the
  // next tray menu may vanish as soon as it opens.
  PostMessageW(window_, WM_NULL, 0, 0);
}

void BarWindowWin32::SetFrameInterval(int32_t ms) {
  frameIntervalMs_ = ms;
  // Setting a timer with an id already in use replaces it, so a running timer takes the new
  // interval at once. A stopped one stays stopped, and the stored value is used when it is next
  // started.
  if (frameTimerRunning_) SetTimer(window_, FrameTimerId, static_cast<UINT>(ms), nullptr);
}

void BarWindowWin32::SetFrameTimerRunning(bool running) {
  frameTimerRunning_ = running;
  if (running)
    SetTimer(window_, FrameTimerId, static_cast<UINT>(frameIntervalMs_), nullptr);
  else
    KillTimer(window_, FrameTimerId);
}

void BarWindowWin32::SetReadouts(const std::string& sizeText, const std::string& timeText) {
  sizeText_ = sizeText;
  timeText_ = timeText;
  SetLabel(ui_.sizeLabel, sizeText);
  SetLabel(ui_.timeLabel, timeText);
}

void BarWindowWin32::ShowMessage(const std::string& text, const std::string& caption, MessageKind kind, bool onTop) {
  UINT flags = MB_OK;
  switch (kind) {
    case MessageKind::Error: flags |= MB_ICONERROR; break;
    case MessageKind::Warning: flags |= MB_ICONWARNING; break;
    case MessageKind::Information: flags |= MB_ICONINFORMATION; break;
  }
  // Keeps the box above other programs' windows, even when the bar itself is hidden or covered.
  if (onTop) flags |= MB_TOPMOST;
  // The frame timer, the hot keys and the tray go on being handled in the box's own loop.
  MessageBoxW(window_, Wide(text).c_str(), Wide(caption).c_str(), flags);
}

// Only a clear Yes gives true; a box that could not be shown counts as No.
bool BarWindowWin32::AskYesNo(const std::string& text, const std::string& caption) {
  return MessageBoxW(window_, Wide(text).c_str(), Wide(caption).c_str(), MB_YESNO | MB_ICONWARNING | MB_TOPMOST) ==
         IDYES;
}

std::unique_ptr<SettingsDialogView> BarWindowWin32::CreateSettingsDialog() {
  // The bar owns the dialog window, while the caller owns the returned object and decides when it
  // goes.
  return std::make_unique<SettingsDialogWin32>(window_);
}

void BarWindowWin32::CloseWindow() {
  // Sent, not posted, so WM_CLOSE has been handled in full on return. The checks let this be
  // called again during or after closing.
  if (window_ && !destroyed_) SendMessageW(window_, WM_CLOSE, 0, 0);
}

}  // namespace quorvane
