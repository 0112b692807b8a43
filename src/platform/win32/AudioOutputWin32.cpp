/*
 * Streams decoded samples from the timeline to the default sound device through a few reusable
 * buffers. Open prepares them, Resync empties the queue and sets the position, and Feed refills
 * whichever buffers the driver has finished with, so it has to be called repeatedly during
 * playback. Without an opened device, Resync and Feed do nothing.
 */
#include "platform/win32/AudioOutputWin32.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <vector>

namespace quorvane {

namespace {
constexpr size_t BufferCount = 5;
// At 8000 Hz this is 800 samples or 1600 bytes a buffer, so the five hold 4000 samples.
constexpr size_t BufferSamples = AudioTimeline::SampleRate / 10;  // 0.1 s each: 0.5 s ahead
}  // namespace

struct AudioOutputWin32::Device {
  HWAVEOUT out = nullptr;
  std::array<WAVEHDR, BufferCount> headers{};
  std::array<std::vector<int16_t>, BufferCount> buffers;

  ~Device() {
    if (!out) return;
    waveOutReset(out);  // hands every queued buffer back
    for (WAVEHDR& h : headers)
      if (h.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(out, &h, sizeof h);
    waveOutClose(out);
  }
};

AudioOutputWin32::AudioOutputWin32(const AudioTimeline& timeline) : timeline_(timeline) {}

AudioOutputWin32::~AudioOutputWin32() = default;

bool AudioOutputWin32::Open() {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = AudioTimeline::SampleRate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = 2;
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  auto device = std::make_unique<Device>();
  if (waveOutOpen(&device->out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
    // Kept null so that the destructor does not reset or close a device that never opened.
    device->out = nullptr;
    return false;
  }
  for (size_t i = 0; i < BufferCount; ++i) {
    device->buffers[i].resize(BufferSamples);
    WAVEHDR& h = device->headers[i];
    h.lpData = reinterpret_cast<LPSTR>(device->buffers[i].data());
    h.dwBufferLength = static_cast<DWORD>(BufferSamples * sizeof(int16_t));
    if (waveOutPrepareHeader(device->out, &h, sizeof h) != MMSYSERR_NOERROR) return false;
    h.dwFlags |= WHDR_DONE;  // free to fill
  }
  device_ = std::move(device);
  return true;
}

void AudioOutputWin32::Resync(int64_t positionMs, bool paused) {
  if (!device_) return;
  // The reset marks the queued buffers done, so the Feed below can refill them all from the new
  // position.
  waveOutReset(device_->out);
  next_ = AudioTimeline::SampleAt(positionMs);
  if (paused) {
    // At the end of the timeline Feed's loop condition is false, so calls to it while paused queue
    // nothing.
    next_ = timeline_.SampleCount();  // nothing more until resumed
    return;
  }
  Feed();
}

void AudioOutputWin32::Feed() {
  if (!device_) return;
  const int64_t total = timeline_.SampleCount();
  // Any free buffer will do, as waveOut plays in the order of writing, not of index.
  for (size_t i = 0; i < BufferCount && next_ < total; ++i) {
    WAVEHDR& h = device_->headers[i];
    if (!(h.dwFlags & WHDR_DONE)) continue;
    // Decoded as it is needed, a buffer at a time.
    const int64_t count =
        static_cast<int64_t>(timeline_.Read(next_, device_->buffers[i].data(), static_cast<size_t>(BufferSamples)));
    if (count == 0) return;
    // The last piece may be short: 300 remaining samples give 600 bytes.
    h.dwBufferLength = static_cast<DWORD>(count * sizeof(int16_t));
    h.dwFlags &= ~WHDR_DONE;
    if (waveOutWrite(device_->out, &h, sizeof h) != MMSYSERR_NOERROR) {
      // The buffer becomes free again and next_ stays put, so the next Feed retries the same
      // samples.
      h.dwFlags |= WHDR_DONE;
      return;
    }
    next_ += count;
  }
}

}  // namespace quorvane
