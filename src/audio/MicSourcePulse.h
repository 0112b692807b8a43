#pragma once
#include <memory>

#include "audio/SoundInput.h"
#include "util/UiDispatcher.h"

namespace quorvane {

// The microphone of a recording with sound: TGSM610In on the default PulseAudio source.
// `ui` receives the filled buffers and must outlive the component.
std::unique_ptr<SoundInput> CreateMicSourcePulse(UiDispatcher& ui);

}  // namespace quorvane
