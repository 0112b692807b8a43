#pragma once
// The sound input under GsmMicrophone: a device that records 8000 Hz mono from the default input,
// encodes it to GSM 6.10 and pushes whole 65-byte blocks (320 samples each, the WAV49 layout the
// recording file stores) to its owner from a thread of its own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quorvane {

class GsmCaptureDevice {
 public:
  static constexpr int SampleRate = 8000;
  static constexpr int SamplesPerBlock = 320;
  static constexpr size_t BlockBytes = 65;
  // What the encoder makes of 320 zero samples once its state has settled: the blocks of a muted
  // microphone.
  static constexpr std::array<uint8_t, BlockBytes> SilentBlock = {
      0x20, 0x48, 0x17, 0xd6, 0x84, 0x02, 0x80, 0x24, 0x49, 0x92, 0x24, 0x89, 0x02, 0x80, 0x24, 0x49, 0x92,
      0x24, 0x89, 0x02, 0x80, 0x24, 0x49, 0x92, 0x24, 0x89, 0x02, 0x80, 0x24, 0x49, 0x92, 0x24, 0x09, 0x82,
      0x74, 0x61, 0x4d, 0x28, 0x00, 0x48, 0x92, 0x24, 0x49, 0x92, 0x28, 0x00, 0x48, 0x92, 0x24, 0x49, 0x92,
      0x28, 0x00, 0x48, 0x92, 0x24, 0x49, 0x92, 0x28, 0x00, 0x48, 0x92, 0x24, 0x49, 0x92};

  // Both run on the device's own thread, never once Stop has returned.
  struct Handlers {
    // Whole blocks, in the order they were recorded.
    std::function<void(const uint8_t* blocks, size_t bytes)> Blocks;
    // Recording has ended for good, in the sound system's words; at most once per Start.
    std::function<void(const std::string& message)> Failed;
  };

  virtual ~GsmCaptureDevice() = default;
  // Begins recording; an empty result, or why the device could not start in the sound system's
  // words (then no handler ever runs). Failures found later arrive through Handlers::Failed.
  virtual std::string Start(Handlers handlers) = 0;
  // Ends recording; harmless when not started.
  virtual void Stop() = 0;
};

}  // namespace quorvane
