#pragma once
#include <cstdint>
#include <string>

#include "app/HotKey.h"
#include "app/HotKeyAction.h"
#include "util/Rect.h"

namespace quorvane {

// What a recording started from the dialog shows.
enum class AreaMode { PrimaryScreen, AllMonitors, Monitor, Area, Window };

// The options the settings dialog shows and the options file keeps. Defaults are those of a first
// run without an options file.
struct RecorderOptions {
  int32_t DepthIndex = 1;             // 0..3: 4, 8, 16, 32 bits per pixel
  int32_t FrameRateIndex = 5;         // 0..19: frames per second = index + 1
  bool HideBarWhileRecording = true;  // the bar goes to the tray when a recording starts
  bool MarkClicks = true;
  bool CaptureLayeredWindows = true;
  bool RecordSound = false;
  HotKey StartHotKey, PauseHotKey, StopHotKey;
  bool PromptBeforeStart = true;  // a message before a start by hot key
  bool PromptAfterPause = true;   // ... after a pause by hot key
  bool PromptAfterStop = true;    // ... after a stop by hot key
  // What is recorded, kept in a section of its own ([Area]).
  AreaMode Area = AreaMode::PrimaryScreen;
  std::string AreaMonitor;        // Monitor: an output name or a 1-based number
  Rect LastArea;                  // the area chosen last, desktop coordinates; empty before the first
  bool ChooseAreaAtStart = true;  // Area and Window: chosen on the screen before each recording

  static constexpr int32_t DepthIndexCount = 4;
  static constexpr int32_t FrameRateIndexCount = 20;

  static int32_t BitsPerPixelOf(int32_t depthIndex) { return 4 << depthIndex; }
  // The frame timer's interval: 1000 div frames per second.
  static int32_t FrameIntervalOf(int32_t frameRateIndex) { return 1000 / (frameRateIndex + 1); }

  const HotKey& HotKeyOf(HotKeyAction action) const {
    return action == HotKeyAction::Start ? StartHotKey : action == HotKeyAction::Pause ? PauseHotKey : StopHotKey;
  }

  bool operator==(const RecorderOptions&) const = default;
};

}  // namespace quorvane
