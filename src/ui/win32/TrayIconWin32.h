#pragma once
// The bar's icon in the notification area: one icon per recorder state and the tip
// "Quorvane v0.2". Mouse events on the icon reach the bar's window as CallbackMessage with the
// mouse message in lParam.
#include <windows.h>
#include <shellapi.h>

#include <array>

#include "recorder/RecorderState.h"

namespace quorvane {

class TrayIconWin32 {
 public:
  static constexpr UINT IconId = 57051;
  static constexpr UINT CallbackMessage = 1254;

  TrayIconWin32(HWND owner, const wchar_t* tip);
  ~TrayIconWin32();  // removes the icon and frees the pictures
  TrayIconWin32(const TrayIconWin32&) = delete;
  TrayIconWin32& operator=(const TrayIconWin32&) = delete;

  // The results are those of Shell_NotifyIconW; a tray that is not there (no shell running)
  // leaves the icon unshown, and the bar stays reachable through its window.
  bool Show(RecorderState state);
  bool Change(RecorderState state);
  bool Remove();
  // After the shell restarted (the "TaskbarCreated" message): the icon shown before is added again.
  void Restore();
  // A balloon beside the icon, shown once; the icon keeps no balloon for a later Restore.
  bool ShowBalloon(const wchar_t* title, const wchar_t* text);

  bool Shown() const { return shown_; }
  HICON Picture(RecorderState state) const { return icons_[static_cast<size_t>(state)]; }

 private:
  NOTIFYICONDATAW data_{};
  std::array<HICON, 3> icons_{};
  bool shown_ = false;
};

}  // namespace quorvane
