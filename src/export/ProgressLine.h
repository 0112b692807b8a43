#pragma once
// The line that tells how an export goes: percent, frames, speed against real time, time left.
// On a terminal it is redrawn in place a few times a second; elsewhere (a log, a pipe) a plain
// line is written every few seconds, so that the log stays short.
#include <cstdint>
#include <ostream>
#include <string>

namespace quorvane {

class ProgressLine {
 public:
  // `totalWork`: frames to go through (a GIF goes through them twice); `clipMs`: the clip's
  // length, against which the speed is measured.
  ProgressLine(std::ostream& out, bool terminal, int64_t totalWork, int64_t clipMs);

  // `done` frames of work after `elapsedMs` of wall time; `stage` names what is going on.
  void Update(int64_t done, int64_t elapsedMs, const std::string& stage);
  // Ends the line on a terminal.
  void Finish();

  // The text, without line ends: " 45%  frame 270/600  12.3x  0:03 left  (encoding)".
  static std::string Text(int64_t done, int64_t total, int64_t elapsedMs, int64_t clipMs, const std::string& stage);

 private:
  std::ostream& out_;
  bool terminal_;
  int64_t total_, clipMs_;
  int64_t lastShownMs_ = -1;
  size_t lastWidth_ = 0;
};

}  // namespace quorvane
