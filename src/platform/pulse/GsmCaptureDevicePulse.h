#pragma once
// A capture device on PulseAudio: Start connects to the server (a server that is not there fails
// Start at once); a worker thread then waits for the connection, records 16-bit mono samples from
// the default source, encodes them to GSM 6.10 and pushes the whole blocks. A failure after Start
// ends the worker and reaches the owner once, with PulseAudio's own text.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "audio/GsmCaptureDevice.h"

struct pa_stream;

namespace quorvane {

class GsmEncoder;

class GsmCaptureDevicePulse : public GsmCaptureDevice {
 public:
  explicit GsmCaptureDevicePulse(std::string clientName = "Quorvane");
  ~GsmCaptureDevicePulse() override;
  GsmCaptureDevicePulse(const GsmCaptureDevicePulse&) = delete;
  GsmCaptureDevicePulse& operator=(const GsmCaptureDevicePulse&) = delete;

  std::string Start(Handlers handlers) override;
  void Stop() override;

 private:
  struct Connection;

  void Run();
  // Empty when Stop ended the recording, else why it ended.
  std::string Record();
  bool Drain(pa_stream* stream, GsmEncoder& encoder);

  const std::string clientName_;
  Handlers handlers_;
  std::unique_ptr<Connection> connection_;  // created by Start, used by the worker until Stop
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

}  // namespace quorvane
