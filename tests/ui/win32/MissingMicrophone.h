#pragma once
// A microphone that cannot be had, as on a machine without an input device: opening it fails
// with the reason, so the recorder records without sound and the user hears why.
#include "audio/Microphone.h"

namespace quorvane {

class MissingMicrophone final : public Microphone {
 public:
  static constexpr const char* Reason = "no microphone is available to this program";

  std::string Open(AudioHandler, ProblemHandler) override { return Reason; }
  void Close() override {}
};

}  // namespace quorvane
