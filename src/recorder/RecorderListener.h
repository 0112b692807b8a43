#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "audio/Microphone.h"
#include "recorder/RecorderState.h"

namespace quorvane {

// What the program around the recorder learns of a recording, and the one part it supplies (the
// microphone). Every call has a harmless default, so a headless program overrides only what it
// uses.
class RecorderListener {
 public:
  virtual ~RecorderListener() = default;

  // Idle -> Recording at a start, Recording <-> Paused, and back to Idle at every stop. A start
  // that fails never leaves Idle, so it reports nothing.
  virtual void OnStateChanged(RecorderState /*state*/) {}
  // After every frame record: the file's whole length so far and the recording's nominal time
  // (frame interval x frames written).
  virtual void OnFrameWritten(int64_t /*fileBytes*/, int32_t /*nominalMs*/) {}
  // The microphone of a running recording failed or has sent nothing for a while. The recording
  // goes on (its audio will have a gap); the user should hear of it.
  virtual void OnSoundProblem(const std::string& /*message*/) {}
  // At the end of a recording some of whose screen grabs the platform refused: those frames
  // repeat the picture before them. The file is complete; the user should hear of the gap.
  virtual void OnScreenProblem(const std::string& /*message*/) {}
  // The window being recorded has closed. The recording has been stopped, its file completed.
  virtual void OnRecordedWindowClosed() {}
  // The microphone for a recording with sound; null when this program has none.
  virtual std::unique_ptr<Microphone> CreateMicrophone() { return nullptr; }
};

}  // namespace quorvane
