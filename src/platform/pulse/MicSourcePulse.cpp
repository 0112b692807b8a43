/*
 * Builds a microphone by giving a PulseAudio capture device to GsmMicrophone, along with the UI
 * dispatcher.
 */
#include "platform/pulse/MicSourcePulse.h"

#include "audio/GsmMicrophone.h"
#include "platform/pulse/GsmCaptureDevicePulse.h"

namespace quorvane {

std::unique_ptr<Microphone> CreateMicSourcePulse(UiDispatcher& ui) {
  return std::make_unique<GsmMicrophone>(ui, std::make_unique<GsmCaptureDevicePulse>());
}

}  // namespace quorvane
