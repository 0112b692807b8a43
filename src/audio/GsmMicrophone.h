#pragma once
// GsmMicrophone: the microphone over a GSM 6.10 capture device. The device pushes blocks from its
// own thread; they gather in a backlog, and one post at a time to the dispatcher (the user-interface
// thread) hands over all that has gathered, so a busy user-interface thread receives the sound
// recorded meanwhile in one piece rather than a queue of posts.
#include <cstddef>
#include <memory>
#include <string>

#include "audio/GsmCaptureDevice.h"
#include "audio/Microphone.h"
#include "util/UiDispatcher.h"

namespace quorvane {

class GsmMicrophone : public Microphone {
 public:
  // The most sound that waits for the user-interface thread (about 40 s); older blocks go first.
  static constexpr size_t MaxBacklogBytes = 1008 * GsmCaptureDevice::BlockBytes;

  // `ui` must outlive the microphone; posts still queued when it is gone do nothing.
  GsmMicrophone(UiDispatcher& ui, std::unique_ptr<GsmCaptureDevice> device);
  ~GsmMicrophone() override;
  GsmMicrophone(const GsmMicrophone&) = delete;
  GsmMicrophone& operator=(const GsmMicrophone&) = delete;

  // An open microphone is closed first.
  std::string Open(AudioHandler audio, ProblemHandler problem) override;
  void Close() override;

 private:
  struct Session;

  static void Deliver(const std::shared_ptr<Session>& session);

  UiDispatcher& ui_;
  std::unique_ptr<GsmCaptureDevice> device_;
  std::shared_ptr<Session> session_;  // of the current Open; null while closed
};

}  // namespace quorvane
