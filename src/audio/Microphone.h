#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace quorvane {

// What the recorder needs of a microphone component (GsmMicrophone): GSM 6.10 bytes in the
// WAVE_FORMAT_GSM610 layout, handed over buffer by buffer on the user-interface thread.
class Microphone {
 public:
  // Data is valid only during the call; Size may be 0.
  using AudioHandler = std::function<void(Microphone* sender, const uint8_t* data, int32_t size)>;
  // A failure of the device, on the user-interface thread. The component goes on (it stays
  // active and records nothing), so this is the only way its owner learns of it.
  using ProblemHandler = std::function<void(const std::string& what)>;
  virtual ~Microphone() = default;
  virtual void SetBufferSize(uint32_t bytes) = 0;  // ignored while active
  virtual void SetAudioHandler(AudioHandler handler) = 0;
  virtual void Open(int32_t samplesPerSec, int32_t avgBytesPerSec) = 0;  // always ends active
  virtual void Close() = 0;
  virtual bool Active() const = 0;
  virtual void SetProblemHandler(ProblemHandler /*handler*/) {}
};

}  // namespace quorvane
