#pragma once
#include <cstdint>
#include <string>

#include "capture/CaptureArea.h"

namespace quorvane {

// The options a recording start reads, set by the program before Recorder::Start.
struct RecorderSettings {
  int32_t BitsPerPixel = 8;           // 4, 8, 16 or 32
  bool CaptureLayeredWindows = true;  // translucent windows too, where the platform tells them apart
  int32_t FrameIntervalMs = 166;      // 1000 / frames per second, rounded down
  bool MarkClicks = true;
  bool RecordSound = false;  // after a start: whether the microphone came up
  std::string StubPath = "HeadFile.hdf";
  CaptureArea Area;  // what part of the desktop is recorded
};

}  // namespace quorvane
