#pragma once
// The Win32 overlay for choosing what to record: a topmost popup over the whole virtual screen
// that shows the frozen picture dimmed, the chosen area (or the window a click would pick) bright
// with its handles, and the area's size while it is dragged. AreaSelection decides everything;
// this only paints it and passes the mouse and the keys on.
#include <windows.h>

#include <optional>
#include <vector>

#include "app/AreaSelection.h"
#include "app/DesktopPicture.h"
#include "capture/CaptureArea.h"

namespace quorvane {

class AreaOverlayWin32 final {
 public:
  static constexpr const wchar_t* WindowClass = L"QuorvaneAreaOverlay";

  // Throws std::runtime_error when the window or its pictures cannot be made.
  AreaOverlayWin32(const DesktopPicture& picture, std::vector<AreaSelection::CandidateWindow> windows);
  ~AreaOverlayWin32();
  AreaOverlayWin32(const AreaOverlayWin32&) = delete;
  AreaOverlayWin32& operator=(const AreaOverlayWin32&) = delete;

  void Preselect(const Rect& area) { selection_.Preselect(area); }
  // Shows the overlay and handles this thread's messages until Enter, a double click or Esc
  // (a WM_QUIT cancels too, and is posted again for the caller's loop). The confirmed choice.
  std::optional<CaptureArea> Run();

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HDC target);
  void Changed();
  Point ToDesktop(LPARAM lParam) const;
  RECT ToClient(const Rect& area) const;

  Rect bounds_;
  AreaSelection selection_;
  HDC brightDc_ = nullptr, dimmedDc_ = nullptr, backDc_ = nullptr;
  HBITMAP bright_ = nullptr, dimmed_ = nullptr, back_ = nullptr;
  HGDIOBJ brightOld_ = nullptr, dimmedOld_ = nullptr, backOld_ = nullptr;
  HWND window_ = nullptr;
};

}  // namespace quorvane
