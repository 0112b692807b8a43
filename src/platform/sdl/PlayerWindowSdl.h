#pragma once
// The player's window: the rebuilt screen scaled to fit (aspect kept), the pointer arrow and
// click rings drawn over it, the sound played along, keys handled. Frames are applied as the
// clock reaches them; a jump back rebuilds from frame 0, since every frame is a delta.
#include <string>

#include "format/RecordingReader.h"
#include "player/AudioTimeline.h"
#include "player/PlaybackController.h"

namespace quorvane {

class PlayerWindowSdl {
 public:
  PlayerWindowSdl(const RecordingReader& reader, const AudioTimeline& audio, PlaybackController& clock,
                  std::string name);
  // Runs until the window is closed or Escape/Q; returns the exit status. Throws
  // std::runtime_error when no window can be made.
  int Run();

 private:
  const RecordingReader& reader_;
  const AudioTimeline& audio_;
  PlaybackController& clock_;
  std::string name_;
};

}  // namespace quorvane
