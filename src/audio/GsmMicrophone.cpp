#include "audio/GsmMicrophone.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace quorvane {

GsmMicrophone::GsmMicrophone(UiDispatcher& window, std::unique_ptr<GsmCaptureDevice> device)
    : window_(window), device_(std::move(device)), windowHandle_(std::make_shared<GsmMicrophone*>(this)) {
  if (!device_) throw std::invalid_argument("GsmMicrophone needs a capture device");
}

GsmMicrophone::~GsmMicrophone() {
  destroying_ = true;
  if (active_) Close();
  buffers_.clear();
  windowHandle_.reset();
}

void GsmMicrophone::SetBufferSize(uint32_t bytes) {
  if (!active_) bufferSize_ = bytes;
}

void GsmMicrophone::SetNumBuffers(int count) {
  if (active_ || count < MinNumBuffers || count > MaxNumBuffers) return;
  numBuffers_ = static_cast<uint8_t>(count);
}

void GsmMicrophone::OnDeviceError(const std::string& operation, int32_t code) {
  if (onProblem_) onProblem_(operation + " failed (error " + std::to_string(code) + ")");
}

void GsmMicrophone::Open(int32_t samplesPerSec, int32_t avgBytesPerSec) {
  if (active_) return;
  const uint32_t session = ++session_;

  Gsm610WaveFormat format;
  format.SamplesPerSec = static_cast<uint32_t>(samplesPerSec);
  format.AvgBytesPerSec = static_cast<uint32_t>(avgBytesPerSec);

  // Called on the device's thread: everything is handed over to the user-interface thread.
  std::weak_ptr<GsmMicrophone*> handle = windowHandle_;
  UiDispatcher& window = window_;
  GsmCaptureDevice::Callbacks callbacks;
  callbacks.BufferFilled = [&window, handle, session](CaptureBuffer* header) {
    window.Post([handle, session, header] {
      if (auto self = handle.lock()) (*self)->OnBufferReturned(session, header);
    });
  };
  callbacks.Failed = [&window, handle](const char* operation, int32_t code) {
    window.Post([handle, op = std::string(operation), code] {
      if (auto self = handle.lock()) (*self)->OnDeviceError(op, code);
    });
  };

  if (int32_t r = device_->Open(format, std::move(callbacks))) OnDeviceError("WaveIn-Open", r);
  for (int i = 0; i < numBuffers_; ++i) AddBuffer();
  if (int32_t r = device_->Start()) OnDeviceError("WaveIn-Start", r);
  active_ = true;
}

void GsmMicrophone::AddBuffer() {
  auto buffer = std::make_unique<Buffer>();
  buffer->Block = std::make_unique_for_overwrite<uint8_t[]>(bufferSize_);
  buffer->Header.Data = buffer->Block.get();
  buffer->Header.BufferLength = bufferSize_;
  buffer->Header.BytesRecorded = 0;
  CaptureBuffer* header = &buffer->Header;
  buffers_.push_back(std::move(buffer));
  if (int32_t r = device_->AddBuffer(header)) OnDeviceError("WaveIn-AddBuffer", r);
}

void GsmMicrophone::OnBufferReturned(uint32_t session, CaptureBuffer* header) {
  if (session == session_) BufferDone(header);
}

void GsmMicrophone::BufferDone(CaptureBuffer* header) {
  if (!active_) {
    if (!destroying_) FreeBuffer(header);
    return;
  }
  // Only a buffer of ours goes back into the queue.
  auto own = std::find_if(buffers_.begin(), buffers_.end(), [header](const auto& b) { return &b->Header == header; });
  if (own == buffers_.end()) return;

  const uint32_t count = std::min(header->BytesRecorded, header->BufferLength);
  if (onAudio_) {
    // The handler sees a copy; when it throws, the copy goes and this buffer stays out of the
    // queue until Close frees it.
    std::vector<uint8_t> copy(header->Data, header->Data + count);
    onAudio_(this, copy.empty() ? nullptr : copy.data(), static_cast<int32_t>(count));
  }
  header->BufferLength = bufferSize_;
  header->BytesRecorded = 0;
  std::memset(header->Data, 0, bufferSize_);
  if (int32_t r = device_->AddBuffer(header)) OnDeviceError("WaveIn-AddBuffer", r);
}

void GsmMicrophone::FreeBuffer(CaptureBuffer* header) {
  auto it = std::find_if(buffers_.begin(), buffers_.end(), [header](const auto& b) { return &b->Header == header; });
  if (it != buffers_.end()) buffers_.erase(it);
}

void GsmMicrophone::Close() {
  if (!active_) return;
  active_ = false;
  device_->Reset();
  device_->Close();
  while (!buffers_.empty()) FreeBuffer(&buffers_.back()->Header);
}

}  // namespace quorvane
