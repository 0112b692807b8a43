#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quorvane {

// What the recorder needs of a microphone (GsmMicrophone): GSM 6.10 sound, 8000 Hz mono, in whole
// 65-byte blocks of the layout the recording file stores, handed over on the user-interface thread.
class Microphone {
 public:
  // Whole blocks, in recording order; the bytes are valid only during the call.
  using AudioHandler = std::function<void(const uint8_t* blocks, size_t bytes)>;
  // Recording has failed after Open; the microphone records nothing more until it is opened again.
  // At most once per Open, in the sound system's words.
  using ProblemHandler = std::function<void(const std::string& message)>;

  virtual ~Microphone() = default;
  // Starts recording. Returns an empty text, or why the microphone could not be opened (then no
  // handler is ever called).
  virtual std::string Open(AudioHandler audio, ProblemHandler problem) = 0;
  // Stops recording; no handler runs once it has returned. Harmless when not open.
  virtual void Close() = 0;
};

}  // namespace quorvane
