#pragma once
// Plays the sound timeline through an SDL audio device, fed a little ahead of the play position
// and started again at the position whenever the clock jumps, pauses or resumes.
#include <cstdint>

#include "player/AudioTimeline.h"

namespace quorvane {

class AudioOutputSdl {
 public:
  explicit AudioOutputSdl(const AudioTimeline& timeline);
  ~AudioOutputSdl();
  AudioOutputSdl(const AudioOutputSdl&) = delete;
  AudioOutputSdl& operator=(const AudioOutputSdl&) = delete;

  bool Open();  // false (with the reason on stderr) when there is no sound device
  // Drops what is queued and plays on from `positionMs`, or stays silent while paused.
  void Resync(int64_t positionMs, bool paused);
  void Feed();  // keeps about half a second queued

 private:
  const AudioTimeline& timeline_;
  uint32_t device_ = 0;
  int64_t next_ = 0;  // next sample to queue
};

}  // namespace quorvane
