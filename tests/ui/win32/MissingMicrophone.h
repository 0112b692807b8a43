#pragma once
// A microphone that cannot be had, as on a machine without an input device: opening it reports
// that no microphone is available and leaves it inactive, so the recorder records without sound
// and the user hears why.
#include "audio/Microphone.h"

namespace quorvane {

class MissingMicrophone final : public Microphone {
 public:
  static constexpr const char* Reason = "no microphone is available to this program";

  void SetBufferSize(uint32_t) override {}
  void SetAudioHandler(AudioHandler) override {}
  void SetProblemHandler(ProblemHandler handler) override { onProblem_ = std::move(handler); }
  void Open(int32_t, int32_t) override {
    if (onProblem_) onProblem_(Reason);
  }
  void Close() override {}
  bool Active() const override { return false; }

 private:
  ProblemHandler onProblem_;
};

}  // namespace quorvane
