#include "ui/win32/TrayIconWin32.h"

#include <cwchar>

#include "ui/win32/GlyphsWin32.h"

namespace quorvane {

TrayIconWin32::TrayIconWin32(HWND owner, const wchar_t* tip) {
  for (RecorderState state : {RecorderState::Idle, RecorderState::Recording, RecorderState::Paused})
    icons_[static_cast<size_t>(state)] = GlyphsWin32::CreateStateIcon(state);
  data_.cbSize = sizeof data_;
  data_.hWnd = owner;
  data_.uID = IconId;
  data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data_.uCallbackMessage = CallbackMessage;
  data_.hIcon = Picture(RecorderState::Idle);
  // Copies at most one character less than szTip holds; data_ starts zeroed, so the last one stays
  // the terminator.
  wcsncpy(data_.szTip, tip, std::size(data_.szTip) - 1);
}

TrayIconWin32::~TrayIconWin32() {
  Remove();
  for (HICON icon : icons_)
    if (icon) DestroyIcon(icon);
}

bool TrayIconWin32::Show(RecorderState state) {
  data_.hIcon = Picture(state);
  if (shown_) return Shell_NotifyIconW(NIM_MODIFY, &data_) != FALSE;
  shown_ = Shell_NotifyIconW(NIM_ADD, &data_) != FALSE;
  return shown_;
}

bool TrayIconWin32::Change(RecorderState state) {
  // The picture is kept for a later Show also while no icon is there.
  data_.hIcon = Picture(state);
  return shown_ && Shell_NotifyIconW(NIM_MODIFY, &data_) != FALSE;
}

bool TrayIconWin32::Remove() {
  if (!shown_) return false;
  shown_ = false;
  return Shell_NotifyIconW(NIM_DELETE, &data_) != FALSE;
}

bool TrayIconWin32::ShowBalloon(const wchar_t* title, const wchar_t* text) {
  if (!shown_) return false;
  NOTIFYICONDATAW balloon = data_;
  balloon.uFlags = NIF_INFO;
  balloon.dwInfoFlags = NIIF_INFO;
  wcsncpy(balloon.szInfoTitle, title, std::size(balloon.szInfoTitle) - 1);
  wcsncpy(balloon.szInfo, text, std::size(balloon.szInfo) - 1);
  return Shell_NotifyIconW(NIM_MODIFY, &balloon) != FALSE;
}

void TrayIconWin32::Restore() {
  // A restarted shell has lost the icon, so it is added, not modified.
  if (shown_) shown_ = Shell_NotifyIconW(NIM_ADD, &data_) != FALSE;
}

}  // namespace quorvane
