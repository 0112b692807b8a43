/*
 * Gathers PCM into whole blocks, has each one encoded and copies the result into buffers handed
 * over through Queue. AddSamples passes each encoded block to Place, which fetches the oldest
 * usable buffer when none is being filled. The mutex guards the queue alone, so Clear must not
 * overlap AddSamples.
 */
#include "platform/gsm/GsmBlockFiller.h"

#include <algorithm>
#include <cstring>

namespace quorvane {

namespace {
constexpr size_t BlockPcmBytes = GsmEncoder::SamplesPerBlock * sizeof(int16_t);
constexpr uint32_t BlockBytes = GsmEncoder::BytesPerBlock;
}  // namespace

GsmBlockFiller::GsmBlockFiller() { queue_.reserve(64); }

void GsmBlockFiller::Queue(CaptureBuffer* buffer) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(buffer);
}

void GsmBlockFiller::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
  current_ = nullptr;
  pcmBytes_ = 0;
}

void GsmBlockFiller::AddSamples(const uint8_t* pcm, size_t bytes, GsmEncoder& encoder,
                                const std::function<void(CaptureBuffer*)>& filled) {
  uint8_t block[BlockBytes];
  for (size_t used = 0; used < bytes;) {
    // With 600 of 640 bytes waiting, 100 new ones are split: 40 complete this block and 60 begin
    // the next.
    const size_t n = std::min(bytes - used, BlockPcmBytes - pcmBytes_);
    std::memcpy(reinterpret_cast<uint8_t*>(pcm_.data()) + pcmBytes_, pcm + used, n);
    pcmBytes_ += n;
    used += n;
    if (pcmBytes_ == BlockPcmBytes) {
      encoder.EncodeBlock(pcm_.data(), block);
      Place(block, filled);
      pcmBytes_ = 0;
    }
  }
}

void GsmBlockFiller::Place(const uint8_t* block, const std::function<void(CaptureBuffer*)>& filled) {
  if (!current_) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A buffer too small for one block could never be returned filled: it is kept until Clear.
    while (!queue_.empty() && !current_) {
      CaptureBuffer* next = queue_.front();
      queue_.erase(queue_.begin());
      if (next->BufferLength >= BlockBytes) current_ = next;
    }
  }
  if (!current_) return;  // no free buffer: this block is lost
  std::memcpy(current_->Data + current_->BytesRecorded, block, BlockBytes);
  current_->BytesRecorded += BlockBytes;
  // A 200-byte buffer goes back with 195 bytes recorded, as the remaining 5 cannot hold a fourth
  // block.
  if (current_->BufferLength - current_->BytesRecorded < BlockBytes) {
    CaptureBuffer* done = current_;
    // Cleared before the call, with the lock already released, so filled may call Queue.
    current_ = nullptr;
    if (filled) filled(done);
  }
}

}  // namespace quorvane
