#pragma once
// The top-level windows a click on the area overlay can pick: visible, not minimised, with a
// frame, top-most first, as EnumWindows lists them.
#include <vector>

#include "app/AreaSelection.h"
#include "capture/ScreenSource.h"

namespace quorvane {

class DesktopWindowsWin32 final {
 public:
  // Frames as `screen` tells them (DWM's extended frame bounds on Windows).
  static std::vector<AreaSelection::CandidateWindow> List(ScreenSource& screen);
};

}  // namespace quorvane
