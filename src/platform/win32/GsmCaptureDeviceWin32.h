#pragma once
// A capture device on the Windows wave input: the default input device (through the wave
// mapper) records 8000 Hz 16-bit mono PCM into a ring of buffers of our own; a worker thread,
// woken by the driver's event, encodes the samples to GSM 6.10 and fills the queued buffers with
// whole 65-byte blocks. (Asking the mapper for GSM 6.10 itself is what the format was made for,
// but Wine's mapper delivers noise that way, so the PCM path is the one that can be tested.) With
// no free buffer the worker drops what it records, as a sound card does. Failures of the device
// reach the caller as results or through Callbacks::Failed, never silently.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/GsmCaptureDevice.h"
#include "platform/gsm/GsmBlockFiller.h"

namespace quorvane {

class GsmCaptureDeviceWin32 : public GsmCaptureDevice {
 public:
  GsmCaptureDeviceWin32();
  ~GsmCaptureDeviceWin32() override;
  GsmCaptureDeviceWin32(const GsmCaptureDeviceWin32&) = delete;
  GsmCaptureDeviceWin32& operator=(const GsmCaptureDeviceWin32&) = delete;

  int32_t Open(const Gsm610WaveFormat& format, Callbacks callbacks) override;
  int32_t AddBuffer(CaptureBuffer* header) override;
  int32_t Start() override;
  void Reset() override;
  void Close() override;

 private:
  struct WaveIn;

  void Run();
  void Record();
  void Fail(const char* operation, int32_t code);

  bool open_ = false;
  Callbacks callbacks_;
  std::unique_ptr<WaveIn> wave_;  // null while closed, or when the device could not be opened

  std::mutex mutex_;
  std::atomic<bool> stop_{false};
  std::thread worker_;

  GsmBlockFiller blocks_;
};

}  // namespace quorvane
