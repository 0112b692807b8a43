#pragma once
// GsmMicrophone: the microphone component. It records GSM 6.10 (8000 Hz mono, 65-byte blocks of
// 320 samples) through a capture device and hands every filled buffer to its audio handler on the
// user-interface thread. The device returns buffers from its own thread; the component posts each
// one to the dispatcher, which plays the part of the component's hidden window.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/GsmCaptureDevice.h"
#include "audio/Microphone.h"
#include "util/UiDispatcher.h"

namespace quorvane {

class GsmMicrophone : public Microphone {
 public:
  static constexpr uint32_t DefaultBufferSize = 8192;
  static constexpr uint8_t DefaultNumBuffers = 4;
  static constexpr uint8_t MinNumBuffers = 2;
  static constexpr uint8_t MaxNumBuffers = 64;

  // `window` receives the device's notifications and must outlive the component; posts still
  // queued when the component is gone do nothing.
  GsmMicrophone(UiDispatcher& window, std::unique_ptr<GsmCaptureDevice> device);
  ~GsmMicrophone() override;
  GsmMicrophone(const GsmMicrophone&) = delete;
  GsmMicrophone& operator=(const GsmMicrophone&) = delete;

  // Starts recording; ends active even when the device could not be opened or started.
  void Open(int32_t samplesPerSec, int32_t avgBytesPerSec) override;
  // Stops the device and frees every buffer; buffers it returns later change nothing.
  void Close() override;
  bool Active() const override { return active_; }

  uint32_t BufferSize() const { return bufferSize_; }
  void SetBufferSize(uint32_t bytes) override;
  uint8_t NumBuffers() const { return numBuffers_; }
  // Values outside 2..64 are ignored, like every value while active.
  void SetNumBuffers(int count);
  void SetAudioHandler(AudioHandler handler) override { onAudio_ = std::move(handler); }
  void SetProblemHandler(ProblemHandler handler) override { onProblem_ = std::move(handler); }

  // Buffers allocated and not yet freed.
  size_t BufferCount() const { return buffers_.size(); }

 protected:
  // Error hook for the device's calls: the problem handler hears of it; the component goes on.
  virtual void OnDeviceError(const std::string& operation, int32_t code);

 private:
  struct Buffer {
    CaptureBuffer Header;
    std::unique_ptr<uint8_t[]> Block;
  };

  void AddBuffer();
  void BufferDone(CaptureBuffer* header);
  void FreeBuffer(CaptureBuffer* header);
  // A buffer returned by the device, as it arrives on the user-interface thread.
  void OnBufferReturned(uint32_t session, CaptureBuffer* header);

  UiDispatcher& window_;
  std::unique_ptr<GsmCaptureDevice> device_;
  // Posted notifications hold a weak reference, so those that outlive the component do nothing.
  std::shared_ptr<GsmMicrophone*> windowHandle_;
  bool active_ = false;
  bool destroying_ = false;
  std::vector<std::unique_ptr<Buffer>> buffers_;  // in order of allocation
  uint32_t bufferSize_ = DefaultBufferSize;
  uint8_t numBuffers_ = DefaultNumBuffers;
  AudioHandler onAudio_;
  ProblemHandler onProblem_;
  // Counts opens; a notification of an earlier open never touches the buffers of a later one,
  // even when a new buffer happens to reuse a freed one's address.
  uint32_t session_ = 0;
};

}  // namespace quorvane
