/*
 * Waits briefly, then lists the windows, grabs the desktop and runs the overlay, in that order, so
 * the overlay is in neither the list nor the picture.
 */
#include "ui/win32/AreaChooserWin32.h"

#include <windows.h>

#include "app/DesktopPicture.h"
#include "platform/win32/DesktopWindowsWin32.h"
#include "ui/win32/AreaOverlayWin32.h"

namespace quorvane {

std::optional<CaptureArea> AreaChooserWin32::Choose(const Rect& last) {
  // A dialog that has just closed: the windows below it repaint before the picture is taken.
  for (const ULONGLONG until = GetTickCount64() + 200; GetTickCount64() < until;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // PeekMessageW has already removed the quit message; posting it again lets the caller's
        // loop end too.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return std::nullopt;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Keeps the wait from spinning on the processor.
    Sleep(10);
  }
  std::vector<AreaSelection::CandidateWindow> windows = DesktopWindowsWin32::List(screen_);
  const DesktopPicture picture = DesktopPicture::Grab(screen_);
  AreaOverlayWin32 overlay(picture, std::move(windows));
  if (!last.IsEmpty()) overlay.Preselect(last);
  return overlay.Run();
}

}  // namespace quorvane
