#pragma once
#include <cstdint>
#include <vector>

#include "capture/Monitor.h"
#include "capture/ScreenSource.h"
#include "util/Rect.h"

namespace quorvane {

// A still picture of the whole desktop, every monitor, on which an area is chosen: 32-bit pixels
// (blue, green, red, zero), Bounds.Height top-down rows of Bounds.Width * 4 bytes.
struct DesktopPicture {
  Rect Bounds;  // desktop coordinates of the picture's top-left pixel and its size
  std::vector<Monitor> Monitors;
  std::vector<uint8_t> Pixels;

  // Opens the screen and grabs the bounding box of its monitors once (the primary screen alone
  // when the source lists none). Throws std::runtime_error as the source does.
  static DesktopPicture Grab(ScreenSource& screen);
};

}  // namespace quorvane
