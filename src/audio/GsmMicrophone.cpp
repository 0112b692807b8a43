#include "audio/GsmMicrophone.h"

#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quorvane {

// What one Open shares between the device's thread and the user-interface thread. Posts hold it
// weakly and Close marks it closed, so nothing of an earlier Open reaches a later one.
struct GsmMicrophone::Session {
  AudioHandler audio;
  ProblemHandler problem;

  std::mutex mutex;
  bool closed = false;
  bool posted = false;  // a delivery is on its way to the user-interface thread
  std::vector<uint8_t> backlog;
  std::string failure;
  bool failed = false;  // the failure was taken (it is reported once)
};

GsmMicrophone::GsmMicrophone(UiDispatcher& ui, std::unique_ptr<GsmCaptureDevice> device)
    : ui_(ui), device_(std::move(device)) {
  if (!device_) throw std::invalid_argument("GsmMicrophone needs a capture device");
}

GsmMicrophone::~GsmMicrophone() { Close(); }

std::string GsmMicrophone::Open(AudioHandler audio, ProblemHandler problem) {
  Close();
  auto session = std::make_shared<Session>();
  session->audio = std::move(audio);
  session->problem = std::move(problem);

  // Called on the device's thread.
  UiDispatcher& ui = ui_;
  auto post = [&ui](const std::shared_ptr<Session>& s) {
    s->posted = true;
    ui.Post([weak = std::weak_ptr<Session>(s)] {
      if (auto live = weak.lock()) Deliver(live);
    });
  };
  GsmCaptureDevice::Handlers handlers;
  handlers.Blocks = [session, post](const uint8_t* blocks, size_t bytes) {
    std::lock_guard<std::mutex> lock(session->mutex);
    if (session->closed) return;
    std::vector<uint8_t>& backlog = session->backlog;
    backlog.insert(backlog.end(), blocks, blocks + bytes);
    if (backlog.size() > MaxBacklogBytes) {
      const size_t excess = backlog.size() - MaxBacklogBytes;
      const size_t drop =
          (excess + GsmCaptureDevice::BlockBytes - 1) / GsmCaptureDevice::BlockBytes * GsmCaptureDevice::BlockBytes;
      backlog.erase(backlog.begin(), backlog.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    if (!session->posted) post(session);
  };
  handlers.Failed = [session, post](const std::string& message) {
    std::lock_guard<std::mutex> lock(session->mutex);
    if (session->closed || !session->failure.empty()) return;
    session->failure = message.empty() ? "the sound input stopped" : message;
    if (!session->posted) post(session);
  };

  std::string error = device_->Start(std::move(handlers));
  if (!error.empty()) {
    device_->Stop();
    return error;
  }
  session_ = std::move(session);
  return {};
}

void GsmMicrophone::Deliver(const std::shared_ptr<Session>& session) {
  std::vector<uint8_t> blocks;
  std::string failure;
  {
    std::lock_guard<std::mutex> lock(session->mutex);
    session->posted = false;
    if (session->closed) return;
    blocks.swap(session->backlog);
    if (!session->failed && !session->failure.empty()) {
      session->failed = true;
      failure = session->failure;
    }
  }
  if (!blocks.empty() && session->audio) session->audio(blocks.data(), blocks.size());
  if (failure.empty() || !session->problem) return;
  {
    // The audio handler may have closed the microphone.
    std::lock_guard<std::mutex> lock(session->mutex);
    if (session->closed) return;
  }
  session->problem(failure);
}

void GsmMicrophone::Close() {
  if (!session_) return;
  {
    std::lock_guard<std::mutex> lock(session_->mutex);
    session_->closed = true;
  }
  device_->Stop();
  session_.reset();
}

}  // namespace quorvane
