#pragma once
// A 440 Hz tone encoded the way the recorder does: libgsm with its WAV49 option, 65-byte blocks.
#include <gsm.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvane::testing {

// `blocks` blocks of one continuous stream; `pcm`, when given, receives the samples encoded.
inline std::vector<uint8_t> EncodeTone(size_t blocks, std::vector<int16_t>* pcm = nullptr) {
  gsm g = gsm_create();
  int one = 1;
  gsm_option(g, GSM_OPT_WAV49, &one);
  std::vector<uint8_t> out(blocks * 65);
  for (size_t b = 0; b < blocks; ++b) {
    gsm_signal s[320];
    for (int i = 0; i < 320; ++i)
      s[i] = static_cast<gsm_signal>(8000 * std::sin(2 * M_PI * 440 * static_cast<double>(b * 320 + i) / 8000));
    if (pcm) pcm->insert(pcm->end(), s, s + 320);
    gsm_encode(g, s, out.data() + b * 65);
    gsm_encode(g, s + 160, out.data() + b * 65 + 32);
  }
  gsm_destroy(g);
  return out;
}

}  // namespace quorvane::testing
