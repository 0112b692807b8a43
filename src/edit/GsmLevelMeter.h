#pragma once
// How loud a recording's sound is, frame by frame: the GSM 6.10 blocks (WAVE_FORMAT_GSM610, 65
// bytes, two frames of 160 samples) are decoded as one stream, since each block's decoding
// depends on the ones before it, and the level of each frame's samples is measured.
#include <cstddef>
#include <cstdint>

struct gsm_state;

namespace quorvane {

class GsmLevelMeter {
 public:
  // Below this RMS level (about -40 dB of full scale) a frame's sound counts as silence.
  static constexpr double SilenceRms = 330;

  GsmLevelMeter();
  ~GsmLevelMeter();
  GsmLevelMeter(const GsmLevelMeter&) = delete;
  GsmLevelMeter& operator=(const GsmLevelMeter&) = delete;

  // The RMS level of the whole blocks of `data` (0 for none), the next piece of the stream.
  double Rms(const uint8_t* data, size_t size);

 private:
  gsm_state* gsm_;
};

}  // namespace quorvane
