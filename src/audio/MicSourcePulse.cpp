/*
 * Hands a newly made WaveInputPulse to a new TGSM610In, which the caller then owns.
 */
#include "audio/MicSourcePulse.h"

#include "audio/GSM610In.h"
#include "audio/WaveInputPulse.h"

namespace quorvane {

std::unique_ptr<SoundInput> CreateMicSourcePulse(UiDispatcher& ui) {
  return std::make_unique<TGSM610In>(ui, std::make_unique<WaveInputPulse>());
}

}  // namespace quorvane
