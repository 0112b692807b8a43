/*
 * Decodes GSM sound with libgsm and turns it into one level per call. A meter holds a single
 * decoder whose state carries over from call to call, so it serves one recording, fed in stream
 * order.
 */
#include "edit/GsmLevelMeter.h"

#include <gsm.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace quorvane {

GsmLevelMeter::GsmLevelMeter() : gsm_(gsm_create()) {
  if (!gsm_) throw std::bad_alloc();
  int one = 1;
  gsm_option(gsm_, GSM_OPT_WAV49, &one);
}

GsmLevelMeter::~GsmLevelMeter() { gsm_destroy(gsm_); }

double GsmLevelMeter::Rms(const uint8_t* data, size_t size) {
  constexpr size_t BlockBytes = 65;
  double sum = 0;
  size_t samples = 0;
  // Bytes behind the last whole block are ignored, not kept for the next call: 129 bytes count as
  // one block.
  for (size_t at = 0; at + BlockBytes <= size; at += BlockBytes) {
    // libgsm reads the first frame of a block from 33 bytes and the second from the other 32.
    gsm_byte block[BlockBytes];
    std::copy_n(data + at, BlockBytes, block);
    gsm_signal pcm[320];
    // A frame that fails to decode counts as 160 silent samples.
    if (gsm_decode(gsm_, block, pcm) < 0) std::fill_n(pcm, 160, gsm_signal{0});
    if (gsm_decode(gsm_, block + 33, pcm + 160) < 0) std::fill_n(pcm + 160, 160, gsm_signal{0});
    for (gsm_signal s : pcm) sum += static_cast<double>(s) * s;
    samples += 320;
  }
  return samples ? std::sqrt(sum / static_cast<double>(samples)) : 0;
}

}  // namespace quorvane
