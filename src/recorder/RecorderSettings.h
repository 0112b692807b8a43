#pragma once
#include <cstdint>
#include <string>

#include "capture/CaptureFormat.h"

namespace quorvane {

// The options a recording start reads, applied by the shell before StartRecording.
struct RecorderSettings {
  int32_t BitsPerPixel = 8;        // 4, 8, 16 or 32
  uint32_t RasterOp = SRCCOPY_CAPTUREBLT;
  int32_t TimerInterval = 166;     // Timer1's interval in ms: 1000 div frames per second
  bool ShowClick = true;           // mark mouse clicks
  bool Sound = false;              // record the microphone; after a start, the component's Active
  std::string StubPath = "HeadFile.hdf";  // the player stub, looked up in the current directory
};

}  // namespace quorvane
