#pragma once
#include <cstdint>
#include <functional>

namespace quorvane {

// What the recorder needs of a microphone component (TGSM610In): GSM 6.10 bytes in the
// WAVE_FORMAT_GSM610 layout, handed over buffer by buffer on the user-interface thread.
class SoundInput {
 public:
  // Data is valid only during the call; Size may be 0.
  using BufferFullEvent = std::function<void(SoundInput* sender, const uint8_t* data, int32_t size)>;
  virtual ~SoundInput() = default;
  virtual void SetBufferSize(uint32_t bytes) = 0;  // ignored while active
  virtual void SetOnBufferFull(BufferFullEvent handler) = 0;
  virtual void Open(int32_t samplesPerSec, int32_t avgBytesPerSec) = 0;  // always ends active
  virtual void Close() = 0;
  virtual bool Active() const = 0;
};

}  // namespace quorvane
