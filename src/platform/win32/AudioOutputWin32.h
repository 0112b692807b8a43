#pragma once
// Plays the sound timeline through waveOut (8000 Hz, 16-bit mono PCM, decoded from the
// recording's GSM 6.10): a ring of buffers kept about half a second ahead of the play position,
// dropped and refilled from the position whenever the clock jumps, pauses or resumes.
#include <cstdint>
#include <memory>

#include "player/AudioTimeline.h"

namespace quorvane {

class AudioOutputWin32 {
 public:
  explicit AudioOutputWin32(const AudioTimeline& timeline);
  ~AudioOutputWin32();
  AudioOutputWin32(const AudioOutputWin32&) = delete;
  AudioOutputWin32& operator=(const AudioOutputWin32&) = delete;

  bool Open();  // false when there is no sound device: the recording then plays silent
  void Resync(int64_t positionMs, bool paused);
  void Feed();

 private:
  struct Device;
  const AudioTimeline& timeline_;
  std::unique_ptr<Device> device_;
  int64_t next_ = 0;  // next sample to queue
};

}  // namespace quorvane
