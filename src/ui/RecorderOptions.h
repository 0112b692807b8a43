#pragma once
#include <cstdint>

namespace quorvane {

// The persisted options of the settings dialog, in their declared order. Defaults are those of a
// first run without an options file.
struct RecorderOptions {
  int32_t ColorIndex = 1;   // 0..3: 4, 8, 16, 32 bits per pixel
  int32_t FrameIndex = 5;   // 0..19: frames per second = index + 1
  bool DynamicTray = true;  // hide the bar into the tray when a recording starts
  bool ShowClick = true;    // mark mouse clicks
  bool Captureblt = true;   // capture layered windows as well
  bool Sound = false;       // record the microphone
  int32_t HotKey1 = 0;      // TShortCut of Start, 0 for none
  int32_t HotKey2 = 0;      // Pause
  int32_t HotKey3 = 0;      // Stop
  bool BeginTips = true;    // prompt before a start by hotkey
  bool PauseTips = true;    // prompt after a pause by hotkey
  bool EndTips = true;      // prompt after a stop by hotkey

  static constexpr int32_t ColorIndexCount = 4;
  static constexpr int32_t FrameIndexCount = 20;

  static int32_t BitsPerPixelOf(int32_t colorIndex) { return 4 << colorIndex; }
  // Timer1's interval: 1000 div frames per second.
  static int32_t TimerIntervalOf(int32_t frameIndex) { return 1000 / (frameIndex + 1); }

  bool operator==(const RecorderOptions&) const = default;
};

}  // namespace quorvane
