#pragma once
// The GSM 6.10 encoder of the microphones: libgsm in its WAV49 mode, which packs two 160-sample
// frames into one 65-byte block of the WAVE_FORMAT_GSM610 layout. Samples come in whatever
// amounts the sound system delivers; the encoder keeps an unfinished block's samples until the
// next call.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/GsmCaptureDevice.h"

struct gsm_state;

namespace quorvane {

class GsmEncoder {
 public:
  static constexpr int SamplesPerBlock = GsmCaptureDevice::SamplesPerBlock;
  static constexpr size_t BytesPerBlock = GsmCaptureDevice::BlockBytes;

  GsmEncoder();  // throws std::runtime_error when libgsm has no state for us
  ~GsmEncoder();
  GsmEncoder(const GsmEncoder&) = delete;
  GsmEncoder& operator=(const GsmEncoder&) = delete;

  // 320 samples in, 65 bytes out; the encoder keeps its state from block to block.
  void EncodeBlock(const int16_t* samples, uint8_t* block);
  // `bytes` of 16-bit samples (native byte order, any amount): every block completed is appended
  // to `blocks`.
  void Encode(const uint8_t* pcm, size_t bytes, std::vector<uint8_t>& blocks);

 private:
  gsm_state* gsm_;
  std::array<int16_t, SamplesPerBlock> pending_{};  // samples of the unfinished block
  size_t pendingBytes_ = 0;
};

}  // namespace quorvane
