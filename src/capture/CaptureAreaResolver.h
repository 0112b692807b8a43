#pragma once
// Turns the user's choice of what to record into the rectangle of the desktop that a recording
// shows, with the messages a user reads when the choice does not fit the desktop as it is.
#include <string>
#include <vector>

#include "capture/CaptureArea.h"
#include "capture/Monitor.h"
#include "capture/ScreenSource.h"
#include "util/Rect.h"

namespace quorvane {

class CaptureAreaResolver final {
 public:
  // `primary` is what the source's Open returned. Throws std::runtime_error when `what` cannot be
  // recorded.
  static Rect Resolve(const CaptureArea& what, const Rect& primary, ScreenSource& screen);

  // The bounding box of every monitor; `primary` when the source lists none.
  static Rect DesktopBounds(const std::vector<Monitor>& monitors, const Rect& primary);

  // The monitor named `name`, or numbered so (1-based); null when there is none.
  static const Monitor* FindMonitor(const std::vector<Monitor>& monitors, const std::string& name);

  // "1 DP-1 1920x1080+0+0 primary": a monitor as the programs list it.
  static std::string Describe(const Monitor& monitor);
};

}  // namespace quorvane
