#include "ui/win32/SettingsDialogWin32.h"

#include <commctrl.h>
#include <shlobj.h>

#include <stdexcept>
#include <string>

#include "app/BarTexts.h"
#include "app/SettingsDialog.h"
#include "app/ShortCut.h"
#include "platform/win32/WideTextWin32.h"

namespace quorvane {
namespace {

// Returns a temporary, so a c_str() taken from it is valid just until the end of the full
// expression that calls it. That is enough for the Win32 calls here; BrowseForFolder keeps a named
// copy because its pointer sits in a struct.
std::wstring Wide(const std::string& text) { return WideTextWin32::FromUtf8(text); }
std::wstring Caption(DialogOption option) { return Wide(BarTexts::OptionCaption(option)); }

// An option's control id is the first id plus its enum value. Reordering the enum therefore moves
// the ids, and a new value must not run into another id range.
int OptionId(DialogOption option) { return SettingsDialogWin32::OptionFirstId + static_cast<int>(option); }
int HotKeyId(HotKeyAction action) { return SettingsDialogWin32::HotKeyFirstId + static_cast<int>(action); }

constexpr COLORREF kPlaceholderGrey = RGB(128, 128, 128);

}  // namespace

SettingsDialogWin32::SettingsDialogWin32(HWND owner) : owner_(owner) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DialogProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = WindowClass;
  RegisterClassExW(&wc);  // registered by the first dialog of the run

  // A fixed dialog frame around the designed client area. Not WS_CLIPCHILDREN: the group boxes
  // leave their inside to the dialog's background, which would then stay unpainted (black).
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT frame{0, 0, ClientWidth, ClientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  CreateWindowExW(exStyle, WindowClass, Wide(SettingsDialog::Caption).c_str(), style, 333, 181,
                  frame.right - frame.left, frame.bottom - frame.top, owner, nullptr, instance, this);
  if (!window_)
    throw std::runtime_error("the settings dialog cannot be made: " + WideTextWin32::SystemMessage(GetLastError()));
  font_ = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");

  // The controls are made in their tab order; each group box comes just before what it holds.
  const int b = Border;
  const DWORD button = WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON;
  Make(L"BUTTON", Wide(BarTexts::OkButton).c_str(), button, OkButtonId, b + 108, b + 324, 75, 25);
  Make(L"BUTTON", Wide(BarTexts::CancelButton).c_str(), button, CancelButtonId, b + 190, b + 324, 75, 25);

  Make(L"BUTTON", Wide(BarTexts::FileGroup).c_str(), BS_GROUPBOX | WS_GROUP, 0, b + 0, b + 161, 265, 69);
  MakeLabel(Wide(BarTexts::NameLabel).c_str(), b + 8, b + 161 + 19);
  Make(L"EDIT", L"", WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, FileNameId, b + 40, b + 161 + 16, 185, 21,
       WS_EX_CLIENTEDGE);
  MakeLabel(Wide(BarTexts::FolderLabel).c_str(), b + 8, b + 161 + 42);
  Make(L"EDIT", Wide(SettingsDialog::PathPlaceholder).c_str(), WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, FolderId, b + 40,
       b + 161 + 39, 185, 21, WS_EX_CLIENTEDGE);
  Make(L"BUTTON", L"...", button, BrowseButtonId, b + 229, b + 161 + 39, 22, 22);

  Make(L"BUTTON", Wide(BarTexts::FrameRateGroup).c_str(), BS_GROUPBOX | WS_GROUP, 0, b + 0, b + 0, 265, 73);
  // The height of a drop-down box is that of its open list.
  HWND frameRate = Make(L"COMBOBOX", L"", WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWN, FrameRateId, b + 11,
                        b + 18, 41, 21 + 13 * 12);
  for (int i = 1; i <= 20; ++i)
    SendMessageW(frameRate, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_wstring(i).c_str()));
  SendMessageW(frameRate, CB_SETITEMHEIGHT, 0, 13);
  SendMessageW(frameRate, CB_SETCURSEL, 5, 0);
  MakeLabel(Wide(BarTexts::PerSecond).c_str(), b + 57, b + 22);
  MakeLabel(Wide(BarTexts::FrameRateNote).c_str(), b + 96, b + 14, 150, 52);

  Make(L"BUTTON", Wide(BarTexts::DepthGroup).c_str(), BS_GROUPBOX | WS_GROUP, 0, b + 0, b + 74, 81, 86);
  const wchar_t* depths[] = {L"4 bit", L"8 bit", L"16 bit", L"32 bit"};
  for (int i = 0; i < 4; ++i)
    Make(L"BUTTON", depths[i], BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0), DepthFirstId + i, b + 8,
         b + 74 + 16 + i * 16, 70, 17);
  SetDepthIndex(1);

  Make(L"BUTTON", Wide(BarTexts::OptionsGroup).c_str(), BS_GROUPBOX | WS_GROUP, 0, b + 88, b + 74, 177, 86);
  const DWORD check = WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX;
  Make(L"BUTTON", Caption(DialogOption::CaptureLayeredWindows).c_str(), check,
       OptionId(DialogOption::CaptureLayeredWindows), b + 96, b + 90, 97, 17);
  Make(L"BUTTON", Caption(DialogOption::HideBarWhileRecording).c_str(), check,
       OptionId(DialogOption::HideBarWhileRecording), b + 96, b + 138, 97, 17);
  Make(L"BUTTON", Caption(DialogOption::MarkClicks).c_str(), check, OptionId(DialogOption::MarkClicks), b + 96, b + 106,
       97, 17);
  Make(L"BUTTON", Caption(DialogOption::RecordSound).c_str(), check, OptionId(DialogOption::RecordSound), b + 96,
       b + 122, 145, 17);

  Make(L"BUTTON", Wide(BarTexts::HotKeyGroup).c_str(), BS_GROUPBOX | WS_GROUP, 0, b + 0, b + 232, 265, 85);
  const int labelTops[] = {19, 40, 61}, keyTops[] = {17, 38, 59};
  for (HotKeyAction action : AllHotKeyActions) {
    const size_t i = static_cast<size_t>(action);
    MakeLabel(Wide(BarTexts::HotKeyLabel(action)).c_str(), b + 8, b + 232 + labelTops[i]);
    Make(HOTKEY_CLASSW, L"", WS_TABSTOP | WS_GROUP, HotKeyId(action), b + 40, b + 232 + keyTops[i], 113, 19,
         WS_EX_CLIENTEDGE);
  }
  Make(L"BUTTON", Caption(DialogOption::PromptBeforeStart).c_str(), check, OptionId(DialogOption::PromptBeforeStart),
       b + 160, b + 232 + 18, 81, 17);
  Make(L"BUTTON", Caption(DialogOption::PromptAfterPause).c_str(), check, OptionId(DialogOption::PromptAfterPause),
       b + 160, b + 232 + 40, 81, 17);
  Make(L"BUTTON", Caption(DialogOption::PromptAfterStop).c_str(), check, OptionId(DialogOption::PromptAfterStop),
       b + 160, b + 232 + 61, 81, 17);

  // What is recorded: a column of its own beside the designed controls, last in the tab order.
  // The group's controls are children of the dialog: placed from the group's top-left corner.
  using Layout = AreaColumnLayout;
  const int a = b + Layout::Group.Left, g = b + Layout::Group.Top;
  Make(L"BUTTON", Wide(BarTexts::AreaGroup).c_str(), BS_GROUPBOX | WS_GROUP, 0, a, g, Layout::Group.Width,
       Layout::Group.Height);
  for (int i = 0; i < 5; ++i) {
    Make(L"BUTTON", Wide(BarTexts::AreaModeCaption(AreaMode(i))).c_str(), BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0),
         AreaModeFirstId + i, a + Layout::Mode.Left, g + Layout::ModeTops[i], Layout::Mode.Width, Layout::Mode.Height);
    if (i == 2) {
      // The monitor list sits under its button, inside the same tab group; its height includes
      // the dropped-down list.
      Make(L"COMBOBOX", L"", WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, MonitorListId,
           a + Layout::MonitorList.Left, g + Layout::MonitorList.Top, Layout::MonitorList.Width,
           Layout::MonitorList.Height + 13 * 8);
    }
  }
  Make(L"BUTTON", Wide(BarTexts::ChooseAreaAtStart).c_str(), check, ChooseAtStartId, a + Layout::ChooseAtStart.Left,
       g + Layout::ChooseAtStart.Top, Layout::ChooseAtStart.Width, Layout::ChooseAtStart.Height);
  MakeLabel(Wide(BarTexts::AreaNote).c_str(), a + Layout::Note.Left, g + Layout::Note.Top, Layout::Note.Width,
            Layout::Note.Height);
  SetAreaModeChoice(AreaMode::PrimaryScreen);

  toolTips_ =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance, nullptr);
  SendMessageW(toolTips_, TTM_SETMAXTIPWIDTH, 0, 300);
  SetToolTip(DialogOption::CaptureLayeredWindows, BarTexts::CaptureLayeredNote);
}

void SettingsDialogWin32::SetToolTip(DialogOption option, const std::string& text) {
  std::wstring wide = Wide(text);
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V1_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(window_, OptionId(option)));
  tool.lpszText = wide.data();  // copied by the control
  SendMessageW(toolTips_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// The owner is enabled first, also when ShowModal was left by an exception, so that Windows can
// activate it when the dialog goes. The font is deleted last because the controls use it until
// DestroyWindow has destroyed them.
SettingsDialogWin32::~SettingsDialogWin32() {
  if (owner_) EnableWindow(owner_, TRUE);
  if (window_) DestroyWindow(window_);
  if (font_) DeleteObject(font_);
}

// Creates a visible child at client coordinates in pixels and gives it the dialog's font, since a
// new control otherwise draws in the system font. For a child window the menu argument carries the
// control id; group boxes and labels pass 0.
HWND SettingsDialogWin32::Make(const wchar_t* className, const wchar_t* text, DWORD style, int id, int left, int top,
                               int width, int height, DWORD exStyle) {
  HWND control =
      CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, left, top, width, height, window_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return control;
}

// SS_NOPREFIX shows an ampersand in the text as it is instead of underlining the next letter.
HWND SettingsDialogWin32::MakeLabel(const wchar_t* text, int left, int top, int width, int height) {
  HWND label = Make(L"STATIC", text, SS_LEFT | SS_NOPREFIX, 0, left, top, width, height);
  if (width == 0) {
    // A label without a designed width sizes itself to its text.
    HDC dc = GetDC(label);
    // A fresh device context has the system font selected, so measuring without this would give
    // the wrong width. The old font goes back before the context is released.
    HGDIOBJ old = SelectObject(dc, font_);
    SIZE size{};
    GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    SetWindowPos(label, nullptr, 0, 0, size.cx, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return label;
}

// Ties the C++ object to the window: the `this` given to CreateWindowExW arrives with WM_NCCREATE
// and is kept in the window's user data for later messages.
LRESULT CALLBACK SettingsDialogWin32::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<SettingsDialogWin32*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<SettingsDialogWin32*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages that come before WM_NCCREATE or after WM_NCDESTROY have no object and get the default
  // handling.
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  // The last message of the window. Clearing window_ keeps the destructor from destroying it
  // twice, and clearing running_ ends ShowModal's loop if the window is destroyed while it runs.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    self->running_ = false;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT SettingsDialogWin32::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (id == OkButtonId && code == BN_CLICKED) {
        if (!handlers_ || handlers_->OnAccept()) End(true);
      } else if (id == CancelButtonId && code == BN_CLICKED) {
        End(false);
      } else if (id == BrowseButtonId && code == BN_CLICKED) {
        if (handlers_) handlers_->OnBrowseFolder();
      } else if (id == FolderId && code == EN_KILLFOCUS) {
        if (handlers_) handlers_->OnFolderEditingFinished();
      } else if (id >= HotKeyFirstId && id < HotKeyFirstId + 3 && code == EN_CHANGE) {
        if (handlers_) handlers_->OnHotKeysChanged();
      } else if (id >= DepthFirstId && id < DepthFirstId + 4 && code == BN_CLICKED) {
        UpdateDepthTabStop();
      } else if (id >= AreaModeFirstId && id < AreaModeFirstId + 5 && code == BN_CLICKED) {
        UpdateAreaModeTabStop();
        if (handlers_) handlers_->OnAreaModeChanged();
      }
      return 0;  // IDOK and IDCANCEL from Enter and Esc included
    }
    case WM_CTLCOLOREDIT:
      if (reinterpret_cast<HWND>(lParam) == Control(FolderId)) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, folderIsPlaceholder_ ? kPlaceholderGrey : RGB(0, 0, 0));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    case WM_CLOSE: End(false); return 0;  // closing the window counts as Cancel
    default: break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

// Records the outcome without hiding or destroying the window, which ShowModal does after its
// loop.
void SettingsDialogWin32::End(bool accepted) {
  accepted_ = accepted;
  running_ = false;
  // A click sent from another thread (BM_CLICK from an accessibility tool, say) is handled inside
  // GetMessageW, which would go on waiting for a posted message: wake the loop.
  PostMessageW(window_, WM_NULL, 0, 0);
}

std::string SettingsDialogWin32::TextOf(int id) const {
  HWND control = Control(id);
  // One extra character makes room for the terminating null, which GetWindowTextW writes but does
  // not count. The resize then cuts to what was copied: "abc" takes a buffer of 4 and ends at 3,
  // and an empty field goes from 1 to 0.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return WideTextWin32::ToUtf8(text);
}

std::string SettingsDialogWin32::FileName() const { return TextOf(FileNameId); }
void SettingsDialogWin32::SetFileName(const std::string& text) {
  SetWindowTextW(Control(FileNameId), Wide(text).c_str());
}
std::string SettingsDialogWin32::Folder() const { return TextOf(FolderId); }
void SettingsDialogWin32::SetFolder(const std::string& text) { SetWindowTextW(Control(FolderId), Wide(text).c_str()); }

void SettingsDialogWin32::SetFolderIsPlaceholder(bool placeholder) {
  folderIsPlaceholder_ = placeholder;
  // The colour is chosen while the field paints, in WM_CTLCOLOREDIT, so the field must repaint for
  // the new flag to show.
  InvalidateRect(Control(FolderId), nullptr, TRUE);
}

int SettingsDialogWin32::FrameRateIndex() const {
  // A typed text that is not one of the items leaves no item selected.
  HWND box = Control(FrameRateId);
  const LRESULT index = SendMessageW(box, CB_GETCURSEL, 0, 0);
  if (index < 0) return -1;
  wchar_t item[16] = {};
  // The buffer holds 16 characters, so an item of 15 or more is turned away before it is copied.
  if (SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0) >= 15) return -1;
  SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item));
  // The list can keep its selection while the user types over the text. With "6" selected and "60"
  // typed the texts differ and the result is -1; callers can then turn to FrameRateText.
  return WideTextWin32::ToUtf8(item) == FrameRateText() ? static_cast<int>(index) : -1;
}

void SettingsDialogWin32::SetFrameRateIndex(int index) {
  // Any index outside 0 to 19 becomes -1, which removes the selection and empties the edit field.
  SendMessageW(Control(FrameRateId), CB_SETCURSEL, static_cast<WPARAM>(index >= 0 && index < 20 ? index : -1), 0);
}

std::string SettingsDialogWin32::FrameRateText() const { return TextOf(FrameRateId); }

int SettingsDialogWin32::DepthIndex() const {
  for (int i = 0; i < 4; ++i)
    if (IsDlgButtonChecked(window_, DepthFirstId + i) == BST_CHECKED) return i;
  return -1;
}

// An index outside 0 to 3 clears all four buttons. CheckDlgButton sends no BN_CLICKED, so the tab
// stop must be updated here as well as in Handle.
void SettingsDialogWin32::SetDepthIndex(int index) {
  for (int i = 0; i < 4; ++i) CheckDlgButton(window_, DepthFirstId + i, i == index ? BST_CHECKED : BST_UNCHECKED);
  UpdateDepthTabStop();
}

void SettingsDialogWin32::UpdateDepthTabStop() {
  // As in a radio group, Tab enters at the chosen item (the first when none is chosen).
  const int chosen = DepthIndex() < 0 ? 0 : DepthIndex();
  for (int i = 0; i < 4; ++i) {
    HWND item = Control(DepthFirstId + i);
    LONG_PTR style = GetWindowLongPtrW(item, GWL_STYLE);
    // Just one button keeps WS_TABSTOP: with "32 bit" chosen it is the fourth, and the other three
    // lose it.
    style = i == chosen ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    SetWindowLongPtrW(item, GWL_STYLE, style);
  }
}

bool SettingsDialogWin32::Checked(DialogOption option) const {
  return IsDlgButtonChecked(window_, OptionId(option)) == BST_CHECKED;
}

void SettingsDialogWin32::SetChecked(DialogOption option, bool checked) {
  CheckDlgButton(window_, OptionId(option), checked ? BST_CHECKED : BST_UNCHECKED);
}

bool SettingsDialogWin32::IsEnabled(DialogOption option) const { return IsWindowEnabled(Control(OptionId(option))); }
void SettingsDialogWin32::SetEnabled(DialogOption option, bool enabled) {
  EnableWindow(Control(OptionId(option)), enabled);
}

AreaMode SettingsDialogWin32::AreaModeChoice() const {
  for (int i = 0; i < 5; ++i)
    if (IsDlgButtonChecked(window_, AreaModeFirstId + i) == BST_CHECKED) return AreaMode(i);
  return AreaMode::PrimaryScreen;
}

void SettingsDialogWin32::SetAreaModeChoice(AreaMode mode) {
  for (int i = 0; i < 5; ++i)
    CheckDlgButton(window_, AreaModeFirstId + i, i == int(mode) ? BST_CHECKED : BST_UNCHECKED);
  UpdateAreaModeTabStop();
}

void SettingsDialogWin32::UpdateAreaModeTabStop() {
  // The mode's buttons are split by the monitor list: the chosen one alone takes Tab.
  const int chosen = int(AreaModeChoice());
  for (int i = 0; i < 5; ++i) {
    HWND item = Control(AreaModeFirstId + i);
    LONG_PTR style = GetWindowLongPtrW(item, GWL_STYLE);
    style = i == chosen ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    SetWindowLongPtrW(item, GWL_STYLE, style);
  }
}

void SettingsDialogWin32::SetMonitorItems(const std::vector<std::string>& items) {
  HWND list = Control(MonitorListId);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : items)
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
}

int SettingsDialogWin32::MonitorIndex() const {
  return static_cast<int>(SendMessageW(Control(MonitorListId), CB_GETCURSEL, 0, 0));
}

void SettingsDialogWin32::SetMonitorIndex(int index) {
  SendMessageW(Control(MonitorListId), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void SettingsDialogWin32::SetMonitorListEnabled(bool enabled) { EnableWindow(Control(MonitorListId), enabled); }
bool SettingsDialogWin32::ChooseAreaAtStart() const {
  return IsDlgButtonChecked(window_, ChooseAtStartId) == BST_CHECKED;
}
void SettingsDialogWin32::SetChooseAreaAtStart(bool checked) {
  CheckDlgButton(window_, ChooseAtStartId, checked ? BST_CHECKED : BST_UNCHECKED);
}
void SettingsDialogWin32::SetChooseAreaAtStartEnabled(bool enabled) { EnableWindow(Control(ChooseAtStartId), enabled); }

// Ctrl+F9, for example, comes back as 0x0278: virtual key 0x78 and flag 0x02 for Ctrl. An empty
// field gives 0 and so a default HotKey.
HotKey SettingsDialogWin32::HotKeyOf(HotKeyAction action) const {
  // The field gives the virtual key in its low byte and HOTKEYF_ flags in the next one.
  const LRESULT value = SendMessageW(Control(HotKeyId(action)), HKM_GETHOTKEY, 0, 0);
  const uint32_t virtualKey = LOBYTE(LOWORD(value));
  const uint32_t flags = HIBYTE(LOWORD(value));
  if (virtualKey == 0) return {};
  return ShortCut::ToHotKey(
      ShortCut::Make(virtualKey, flags & HOTKEYF_SHIFT, flags & HOTKEYF_CONTROL, flags & HOTKEYF_ALT));
}

// The reverse of HotKeyOf: the bits of ShortCut are translated one by one into HOTKEYF_ flags,
// because the field expects its own flag values in the high byte.
void SettingsDialogWin32::SetHotKey(HotKeyAction action, const HotKey& key) {
  const uint16_t shortCut = ShortCut::FromHotKey(key);
  const uint32_t virtualKey = ShortCut::VirtualKey(shortCut);
  BYTE flags = 0;
  if (shortCut & ShortCut::ShiftBit) flags |= HOTKEYF_SHIFT;
  if (shortCut & ShortCut::CtrlBit) flags |= HOTKEYF_CONTROL;
  if (shortCut & ShortCut::AltBit) flags |= HOTKEYF_ALT;
  SendMessageW(Control(HotKeyId(action)), HKM_SETHOTKEY, MAKEWORD(virtualKey & 0xFF, flags), 0);
}

// Returns false and leaves `folder` untouched when the user cancels or the choice has no file
// system path.
bool SettingsDialogWin32::BrowseForFolder(const std::string& title, std::string& folder) {
  const std::wstring wideTitle = Wide(title);
  BROWSEINFOW browse{};
  browse.hwndOwner = window_;
  browse.lpszTitle = wideTitle.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
  if (!chosen) return false;
  wchar_t path[MAX_PATH] = {};
  const BOOL found = SHGetPathFromIDListW(chosen, path);
  // The shell allocated the item list and the caller must free it; doing so before the test covers
  // both outcomes.
  CoTaskMemFree(chosen);
  if (!found) return false;
  folder = WideTextWin32::ToUtf8(path);
  return true;
}

void SettingsDialogWin32::ShowMessage(const std::string& text) {
  // With the dialog as its owner, the message box blocks the dialog until it is answered.
  MessageBoxW(window_, Wide(text).c_str(), Wide(SettingsDialog::Caption).c_str(), MB_OK | MB_ICONWARNING);
}

// Returns true when the dialog was accepted. It disables the owner and runs a nested loop until
// End, the window's destruction, WM_QUIT or a GetMessageW error stops it.
bool SettingsDialogWin32::ShowModal() {
  if (owner_) EnableWindow(owner_, FALSE);
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  SetFocus(Control(FileNameId));
  running_ = true;
  accepted_ = false;
  bool quit = false;
  WPARAM quitCode = 0;
  MSG msg;
  while (running_) {
    // The null window handle takes messages for all windows of this thread, so the owner's timers
    // and posted messages are still served while the dialog is open.
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      quit = true;
      quitCode = msg.wParam;
      break;
    }
    if (got < 0) break;
    // IsDialogMessageW provides Tab, arrow, Enter and Esc handling and dispatches what it accepts,
    // so such a message must not be dispatched again.
    if (window_ && IsDialogMessageW(window_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The owner comes back before the dialog goes, so that it, not another program, is activated.
  if (owner_) EnableWindow(owner_, TRUE);
  if (window_) ShowWindow(window_, SW_HIDE);
  // GetMessageW has taken WM_QUIT off the queue, so without posting it again the outer loop would
  // keep running. A quit also makes the result false, even if OK was pressed.
  if (quit) PostQuitMessage(static_cast<int>(quitCode));  // for the loop the program ends in
  return accepted_ && !quit;
}

}  // namespace quorvane
