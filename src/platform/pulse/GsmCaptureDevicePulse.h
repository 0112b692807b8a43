#pragma once
// A capture device on PulseAudio: a worker thread records 16-bit mono samples from the default
// source, encodes them to GSM 6.10 blocks and fills the queued buffers with whole blocks. With no
// free buffer the worker drops what it records, as a sound card does. Without a server or a
// source the device stays silent and reports the failure once through Callbacks::Failed.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/GsmCaptureDevice.h"
#include "platform/gsm/GsmBlockFiller.h"

struct pa_mainloop;
struct pa_stream;

namespace quorvane {

class GsmEncoder;

class GsmCaptureDevicePulse : public GsmCaptureDevice {
 public:
  explicit GsmCaptureDevicePulse(std::string clientName = "Quorvane");
  ~GsmCaptureDevicePulse() override;
  GsmCaptureDevicePulse(const GsmCaptureDevicePulse&) = delete;
  GsmCaptureDevicePulse& operator=(const GsmCaptureDevicePulse&) = delete;

  int32_t Open(const Gsm610WaveFormat& format, Callbacks callbacks) override;
  int32_t AddBuffer(CaptureBuffer* header) override;
  int32_t Start() override;
  void Reset() override;
  void Close() override;

 private:
  void Run();
  void Record();
  bool Drain(pa_stream* stream, GsmEncoder& encoder);
  void Fail(const char* operation, int32_t code);

  const std::string clientName_;
  bool open_ = false;
  Gsm610WaveFormat format_;
  Callbacks callbacks_;

  std::mutex mutex_;
  pa_mainloop* mainloop_ = nullptr;  // the worker's loop while it runs (guarded by mutex_)
  std::atomic<bool> stop_{false};
  std::thread worker_;

  GsmBlockFiller blocks_;
};

}  // namespace quorvane
