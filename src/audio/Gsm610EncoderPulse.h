#pragma once
// The GSM 6.10 encoder of the PulseAudio layer: libgsm in its WAV49 mode, which packs two
// 160-sample frames into one 65-byte block of the WAVE_FORMAT_GSM610 layout.
#include <cstdint>

#include "audio/WaveInput.h"

struct gsm_state;

namespace quorvane {

class Gsm610EncoderPulse {
 public:
  static constexpr int SamplesPerBlock = Gsm610WaveFormat::SamplesInBlock;
  static constexpr int BytesPerBlock = Gsm610WaveFormat::BytesPerBlock;

  Gsm610EncoderPulse();  // throws std::runtime_error when libgsm has no state for us
  ~Gsm610EncoderPulse();
  Gsm610EncoderPulse(const Gsm610EncoderPulse&) = delete;
  Gsm610EncoderPulse& operator=(const Gsm610EncoderPulse&) = delete;

  // 320 samples in, 65 bytes out; the encoder keeps its state from block to block.
  void EncodeBlock(const int16_t* samples, uint8_t* block);

 private:
  gsm_state* gsm_;
};

}  // namespace quorvane
