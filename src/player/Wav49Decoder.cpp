#include "player/Wav49Decoder.h"

#include <gsm.h>

#include <algorithm>
#include <new>

namespace quorvane {

Wav49Decoder::Wav49Decoder() : gsm_(gsm_create()) {
  if (!gsm_) throw std::bad_alloc();
  int one = 1;
  gsm_option(gsm_, GSM_OPT_WAV49, &one);
}

Wav49Decoder::~Wav49Decoder() { gsm_destroy(gsm_); }

size_t Wav49Decoder::Decode(const uint8_t* data, size_t size, std::vector<int16_t>& out) {
  const size_t blocks = size / BlockBytes;
  for (size_t b = 0; b < blocks; ++b) {
    // libgsm reads the first frame of a block from 33 bytes and the second from the other 32.
    gsm_byte block[BlockBytes];
    std::copy_n(data + b * BlockBytes, BlockBytes, block);
    gsm_signal pcm[BlockSamples];
    if (gsm_decode(gsm_, block, pcm) < 0) std::fill_n(pcm, 160, gsm_signal{0});
    if (gsm_decode(gsm_, block + 33, pcm + 160) < 0) std::fill_n(pcm + 160, 160, gsm_signal{0});
    out.insert(out.end(), pcm, pcm + BlockSamples);
  }
  return blocks;
}

}  // namespace quorvane
