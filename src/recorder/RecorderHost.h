#pragma once
#include <memory>
#include <string>

#include "audio/SoundInput.h"
#include "recorder/RecorderState.h"

namespace quorvane {

// What the window around the recorder does at the recorder's steps: the bar, the tray, the
// hotkeys, the microphone. Every step has a harmless default, so a headless shell overrides
// only what it has.
class RecorderHost {
 public:
  virtual ~RecorderHost() = default;

  // Timer1 is enabled exactly while a recording (running or paused) is in progress.
  virtual void TimerEnabledChanged(bool /*enabled*/) {}
  // After every frame record: Label1 (file size) and Label2 (recorded time).
  virtual void ReadoutsChanged(const std::string& /*sizeText*/, const std::string& /*timeText*/) {}
  // On every change of state: the tray icon of that state.
  virtual void UpdateTrayIcon(RecorderState /*state*/) {}
  // A stop, or a start that failed, lets the hotkeys go.
  virtual void UnregisterHotKeys() {}
  // The microphone component for a recording with sound; null when there is none.
  virtual std::unique_ptr<SoundInput> CreateSoundInput() { return nullptr; }
  // "HeadFile.hdf" is not there: tell the user and close the main window.
  virtual void ReportMissingStub() {}
};

}  // namespace quorvane
