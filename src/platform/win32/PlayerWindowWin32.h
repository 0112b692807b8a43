#pragma once
// The player's window on Windows: the rebuilt screen drawn with StretchDIBits (1:1 and centred
// when the window is large enough, scaled with the aspect kept otherwise), the pointer marks
// painted over it, the title with the time, the keys of the player and the sound.
#include <cstdint>
#include <string>

#include "format/RecordingReader.h"
#include "player/AudioTimeline.h"
#include "player/PlaybackController.h"

namespace quorvane {

class PlayerWindowWin32 {
 public:
  PlayerWindowWin32(const RecordingReader& reader, const AudioTimeline& audio, PlaybackController& clock,
                    std::string name);
  int Run();  // until the window closes or a key quits; throws on a failure to show anything

 private:
  const RecordingReader& reader_;
  const AudioTimeline& audio_;
  PlaybackController& clock_;
  std::string name_;
};

}  // namespace quorvane
