/*
 * Hands a new wave capture device to a GsmMicrophone, together with the caller's dispatcher.
 */
#include "platform/win32/MicSourceWin32.h"

#include "audio/GsmMicrophone.h"
#include "platform/win32/GsmCaptureDeviceWin32.h"

namespace quorvane {

std::unique_ptr<Microphone> CreateMicSourceWin32(UiDispatcher& ui) {
  return std::make_unique<GsmMicrophone>(ui, std::make_unique<GsmCaptureDeviceWin32>());
}

}  // namespace quorvane
