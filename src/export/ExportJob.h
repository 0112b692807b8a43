#pragma once
// One export from start to end: reads the recording, lays out the clip's frames, renders them
// as the player shows them and writes them (with the sound) in the format the command asks for.
// The output appears under its name only once complete; on any failure nothing is left.
#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>

#include "export/ExportCommand.h"

namespace quorvane {

class ExportJob {
 public:
  struct Summary {
    int64_t bytes = 0;       // of everything written
    int64_t durationMs = 0;  // of the clip
    int64_t frames = 0;
    int32_t width = 0, height = 0;
    bool audio = false;
    int64_t elapsedMs = 0;
  };

  // `progress`: where the progress line goes; `terminal`: it is a terminal. `stop` is polled
  // between frames (set from a signal handler to end early).
  ExportJob(const ExportCommand& command, std::ostream& progress, bool terminal, const std::atomic<bool>& stop);

  // Throws ExportError, RecordingFormatError or std::exception with a one-line reason.
  Summary Run();

 private:
  const ExportCommand& command_;
  std::ostream& progress_;
  bool terminal_;
  const std::atomic<bool>& stop_;
};

}  // namespace quorvane
