#include "platform/win32/DesktopWindowsWin32.h"

#include <windows.h>
// After windows.h, which it needs.
#include <dwmapi.h>

#include <cstdint>

namespace quorvane {

std::vector<AreaSelection::CandidateWindow> DesktopWindowsWin32::List(ScreenSource& screen) {
  std::vector<HWND> handles;
  EnumWindows(
      [](HWND window, LPARAM list) -> BOOL {
        // Cloaked windows (on another virtual desktop, or suspended apps) are "visible" but not seen.
        DWORD cloaked = 0;
        if (SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) && cloaked) return TRUE;
        if (IsWindowVisible(window) && !IsIconic(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&handles));
  std::vector<AreaSelection::CandidateWindow> windows;
  for (HWND handle : handles) {
    const uint64_t id = reinterpret_cast<uintptr_t>(handle);
    if (const std::optional<Rect> frame = screen.WindowFrame(id); frame && !frame->IsEmpty())
      windows.push_back(AreaSelection::CandidateWindow{id, *frame});
  }
  return windows;
}

}  // namespace quorvane
