#pragma once
// The player's command line.
//   quorvane-play [--paused] [--start MS] FILE   play a recording in a window
//   quorvane-play --info FILE                     print what the file holds
//   quorvane-play --png N FILE OUT.png            write the screen at frame N as a PNG
//   quorvane-play --restub STUB IN OUT            write IN's recording behind another stub
// A recording (stub plus data) runs as the same program; FILE may then be left out and means
// the recording itself.
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

struct PlayerCommand {
  enum class Mode { Play, Info, Png, Restub, Help, Usage };

  Mode mode = Mode::Usage;
  std::string file;  // empty: the recording this program carries
  std::string out;
  std::string stub;  // Mode::Restub
  int64_t frame = 0;
  int64_t startMs = 0;
  bool paused = false;
  std::string error;  // what was wrong with the arguments (Mode::Usage)

  static PlayerCommand Parse(const std::vector<std::string>& args, bool carriesRecording);
  static const char* UsageText();
};

}  // namespace quorvane
