#pragma once
#include <cstdint>
#include <string>

#include "util/Rect.h"

namespace quorvane {

// What part of the desktop a recording shows. Its size is fixed at the start; only a followed
// window moves the rectangle, tick by tick.
struct CaptureArea {
  enum class Kind {
    PrimaryScreen,  // the primary monitor: what a recording shows unless told otherwise
    AllMonitors,    // the bounding box of every monitor
    Monitor,        // one monitor, by name or 1-based index
    Area,           // a fixed rectangle in desktop coordinates
    Window,         // a top-level window's outer frame, followed as it moves
  };

  Kind What = Kind::PrimaryScreen;
  std::string MonitorName;  // Monitor: an output name ("DP-1") or a 1-based index ("2")
  Rect Area;                // Area: desktop coordinates
  uint64_t Window = 0;      // Window: the platform's id (an X11 window, a Win32 HWND)
};

}  // namespace quorvane
