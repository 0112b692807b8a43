#pragma once
// What every microphone does with the samples its device records: 16-bit mono PCM is gathered
// into 320-sample blocks, each encoded to a 65-byte GSM 6.10 block and placed into the caller's
// queued buffers in order; a buffer goes back once no further whole block fits in it. With no
// free buffer a block is dropped, as a sound card drops what nobody takes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "audio/GsmCaptureDevice.h"
#include "platform/gsm/GsmEncoder.h"

namespace quorvane {

class GsmBlockFiller {
 public:
  GsmBlockFiller();

  // From any thread.
  void Queue(CaptureBuffer* buffer);
  // While no samples come (the device's thread has stopped): forgets the queued buffers, the
  // one being filled and the samples still waiting for a whole block.
  void Clear();
  // From the device's thread: `bytes` of samples (native byte order), encoded with `encoder`;
  // each buffer filled goes to `filled`.
  void AddSamples(const uint8_t* pcm, size_t bytes, GsmEncoder& encoder,
                  const std::function<void(CaptureBuffer*)>& filled);

 private:
  void Place(const uint8_t* block, const std::function<void(CaptureBuffer*)>& filled);

  std::mutex mutex_;
  std::vector<CaptureBuffer*> queue_;  // free buffers, oldest first (guarded by mutex_)
  // The device thread's own: samples waiting for a whole block, and the buffer being filled.
  std::array<int16_t, GsmEncoder::SamplesPerBlock> pcm_{};
  size_t pcmBytes_ = 0;
  CaptureBuffer* current_ = nullptr;
};

}  // namespace quorvane
