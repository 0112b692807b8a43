#pragma once
// The GSM 6.10 encoder of the microphones: libgsm in its WAV49 mode, which packs two
// 160-sample frames into one 65-byte block of the WAVE_FORMAT_GSM610 layout.
#include <cstdint>

#include "audio/GsmCaptureDevice.h"

struct gsm_state;

namespace quorvane {

class GsmEncoder {
 public:
  static constexpr int SamplesPerBlock = Gsm610WaveFormat::SamplesInBlock;
  static constexpr int BytesPerBlock = Gsm610WaveFormat::BytesPerBlock;

  GsmEncoder();  // throws std::runtime_error when libgsm has no state for us
  ~GsmEncoder();
  GsmEncoder(const GsmEncoder&) = delete;
  GsmEncoder& operator=(const GsmEncoder&) = delete;

  // 320 samples in, 65 bytes out; the encoder keeps its state from block to block.
  void EncodeBlock(const int16_t* samples, uint8_t* block);

 private:
  gsm_state* gsm_;
};

}  // namespace quorvane
