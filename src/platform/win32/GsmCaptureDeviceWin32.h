#pragma once
// A capture device on the Windows wave input: the default input device (through the wave mapper)
// records 8000 Hz 16-bit mono PCM into a ring of buffers of our own; a worker thread, woken by
// the driver's event, encodes the samples to GSM 6.10 and pushes the whole 65-byte blocks.
// (Asking the mapper for GSM 6.10 itself is what the format was made for, but Wine's mapper
// delivers noise that way, so the PCM path is the one that can be tested.) Failures carry the
// wave input's own text (waveInGetErrorTextW).
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "audio/GsmCaptureDevice.h"

namespace quorvane {

class GsmCaptureDeviceWin32 : public GsmCaptureDevice {
 public:
  GsmCaptureDeviceWin32();
  ~GsmCaptureDeviceWin32() override;
  GsmCaptureDeviceWin32(const GsmCaptureDeviceWin32&) = delete;
  GsmCaptureDeviceWin32& operator=(const GsmCaptureDeviceWin32&) = delete;

  std::string Start(Handlers handlers) override;
  void Stop() override;

 private:
  struct WaveIn;

  void Run();
  // Empty when Stop ended the recording, else why it ended.
  std::string Record();

  Handlers handlers_;
  std::unique_ptr<WaveIn> wave_;  // null while stopped
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

}  // namespace quorvane
