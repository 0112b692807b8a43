#pragma once
#include <cstdint>
#include <functional>

namespace quorvane {

// What the recorder needs of a microphone component (GsmMicrophone): GSM 6.10 bytes in the
// WAVE_FORMAT_GSM610 layout, handed over buffer by buffer on the user-interface thread.
class Microphone {
 public:
  // Data is valid only during the call; Size may be 0.
  using AudioHandler = std::function<void(Microphone* sender, const uint8_t* data, int32_t size)>;
  virtual ~Microphone() = default;
  virtual void SetBufferSize(uint32_t bytes) = 0;  // ignored while active
  virtual void SetAudioHandler(AudioHandler handler) = 0;
  virtual void Open(int32_t samplesPerSec, int32_t avgBytesPerSec) = 0;  // always ends active
  virtual void Close() = 0;
  virtual bool Active() const = 0;
};

}  // namespace quorvane
