#pragma once
#include <memory>

#include "audio/Microphone.h"
#include "util/UiDispatcher.h"

namespace quorvane {

// The microphone of a recording with sound: GsmMicrophone on the default wave input device.
// `ui` receives the sound and must outlive the microphone.
std::unique_ptr<Microphone> CreateMicSourceWin32(UiDispatcher& ui);

}  // namespace quorvane
