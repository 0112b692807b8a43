#pragma once
// GSM 6.10 in the WAVE_FORMAT_GSM610 layout: 65-byte blocks, each two GSM frames of 160
// samples packed the way libgsm's WAV49 option reads them.
#include <cstddef>
#include <cstdint>
#include <vector>

struct gsm_state;

namespace quorvane {

class Wav49Decoder {
 public:
  static constexpr size_t BlockBytes = 65;
  static constexpr size_t BlockSamples = 320;
  static constexpr int SampleRate = 8000;

  Wav49Decoder();
  ~Wav49Decoder();
  Wav49Decoder(const Wav49Decoder&) = delete;
  Wav49Decoder& operator=(const Wav49Decoder&) = delete;

  // Appends BlockSamples samples to `out` for every whole block of `data` and returns the number
  // of blocks. Bytes of a last partial block are dropped: a chunk always holds whole blocks, so a
  // tail can only be damage, and carrying it over would shift every later block. A block that
  // libgsm refuses becomes silence. The decoder state runs on across calls: the chunks of a
  // recording are one stream.
  size_t Decode(const uint8_t* data, size_t size, std::vector<int16_t>& out);

 private:
  gsm_state* gsm_;
};

}  // namespace quorvane
