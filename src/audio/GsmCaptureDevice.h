#pragma once
// The capture device under GsmMicrophone: a device that fills the caller's buffers with GSM 6.10
// blocks and returns each filled buffer. The component owns every buffer; the device only borrows
// a queued one until it returns it. Results are 0 for success or an error code of the device.
#include <cstdint>
#include <functional>

namespace quorvane {

// One buffer as the device sees it: the caller's data block and how much of it was recorded.
struct CaptureBuffer {
  uint8_t* Data = nullptr;
  uint32_t BufferLength = 0;
  uint32_t BytesRecorded = 0;
};

// WAVE_FORMAT_GSM610 as a wave header describes it.
struct Gsm610WaveFormat {
  static constexpr uint16_t FormatGsm610 = 49;
  static constexpr uint16_t BytesPerBlock = 65;
  static constexpr uint16_t SamplesInBlock = 320;
  uint16_t FormatTag = FormatGsm610;
  uint16_t Channels = 1;
  uint32_t SamplesPerSec = 8000;
  uint32_t AvgBytesPerSec = 1625;
  uint16_t BlockAlign = BytesPerBlock;
  uint16_t BitsPerSample = 0;
  uint16_t CbSize = 2;
  uint16_t SamplesPerBlock = SamplesInBlock;
};

class GsmCaptureDevice {
 public:
  // Both are called on the device's own thread, never after Reset has returned.
  struct Callbacks {
    std::function<void(CaptureBuffer*)> BufferFilled;
    std::function<void(const char* operation, int32_t code)> Failed;  // found while recording
  };

  static constexpr int32_t NoError = 0;
  static constexpr int32_t BadFormat = 32;  // the format is not one this device records
  static constexpr int32_t NotOpen = 5;     // the call needs an open device

  virtual ~GsmCaptureDevice() = default;
  virtual int32_t Open(const Gsm610WaveFormat& format, Callbacks callbacks) = 0;
  // Queues a buffer to be filled; buffers come back in the order they were queued.
  virtual int32_t AddBuffer(CaptureBuffer* header) = 0;
  virtual int32_t Start() = 0;
  // Stops recording and forgets every queued buffer; no callback runs once it returns.
  virtual void Reset() = 0;
  virtual void Close() = 0;
};

}  // namespace quorvane
