/*
 * Turns 16-bit samples into 65-byte blocks with one libgsm state. Encode collects input in
 * pending_ and calls EncodeBlock for each full block; a direct EncodeBlock call bypasses pending_
 * but advances the same state, so blocks must be encoded in stream order.
 */
#include "platform/gsm/GsmEncoder.h"

#include <gsm.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace quorvane {

GsmEncoder::GsmEncoder() : gsm_(gsm_create()) {
  if (!gsm_) throw std::runtime_error("libgsm could not create an encoder");
  int wav49 = 1;
  gsm_option(gsm_, GSM_OPT_WAV49, &wav49);
}

GsmEncoder::~GsmEncoder() { gsm_destroy(gsm_); }

void GsmEncoder::EncodeBlock(const int16_t* samples, uint8_t* block) {
  gsm_signal frames[SamplesPerBlock];
  // gsm_encode takes a pointer to non-const samples, hence the copy.
  std::copy(samples, samples + SamplesPerBlock, frames);
  // In WAV49 mode the first frame of a pair takes 32 bytes and the second 33.
  gsm_encode(gsm_, frames, block);
  gsm_encode(gsm_, frames + 160, block + 32);
}

void GsmEncoder::Encode(const uint8_t* pcm, size_t bytes, std::vector<uint8_t>& blocks) {
  constexpr size_t BlockPcmBytes = SamplesPerBlock * sizeof(int16_t);
  for (size_t used = 0; used < bytes;) {
    const size_t n = std::min(bytes - used, BlockPcmBytes - pendingBytes_);
    std::memcpy(reinterpret_cast<uint8_t*>(pending_.data()) + pendingBytes_, pcm + used, n);
    pendingBytes_ += n;
    used += n;
    if (pendingBytes_ == BlockPcmBytes) {
      blocks.resize(blocks.size() + BytesPerBlock);
      // The address is taken after resize, which may have moved the vector's storage.
      EncodeBlock(pending_.data(), blocks.data() + blocks.size() - BytesPerBlock);
      pendingBytes_ = 0;
    }
  }
}

}  // namespace quorvane
