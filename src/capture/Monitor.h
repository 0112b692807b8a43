#pragma once
#include <cstdint>
#include <string>

#include "util/Rect.h"

namespace quorvane {

// One monitor of the desktop, as the platform lists it.
struct Monitor {
  int32_t Index = 0;  // 1-based, in the platform's order
  std::string Name;   // the output's name ("DP-1", "HDMI-A-1"; on Windows "\\.\DISPLAY2")
  Rect Bounds;        // desktop coordinates
  bool Primary = false;
};

}  // namespace quorvane
