#pragma once
#include <vector>

#include "app/AreaSelection.h"

namespace quorvane {

// The windows a click on the desktop can pick: the root's viewable top-level windows (the window
// manager's frames where it has them), with their outer frames, top-most first.
class DesktopWindowsX11 final {
 public:
  // `displayName` null means $DISPLAY. Throws std::runtime_error when the display cannot be opened.
  static std::vector<AreaSelection::CandidateWindow> List(const char* displayName);
};

}  // namespace quorvane
