#include "platform/win32/GsmCaptureDeviceWin32.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/gsm/GsmEncoder.h"

namespace quorvane {

namespace {
// Eight buffers of 80 ms: the driver has over half a second of room while the worker encodes.
constexpr size_t PcmBuffers = 8;
constexpr size_t PcmSamples = 2 * Gsm610WaveFormat::SamplesInBlock;
constexpr uint32_t BlockBytes = Gsm610WaveFormat::BytesPerBlock;
}  // namespace

// The open wave input with its event and its prepared buffers; closing hands every buffer back
// first, as the driver requires.
struct GsmCaptureDeviceWin32::WaveIn {
  HANDLE ready = nullptr;  // set by the driver whenever a buffer comes back
  HWAVEIN in = nullptr;
  std::array<WAVEHDR, PcmBuffers> headers{};
  std::array<std::array<int16_t, PcmSamples>, PcmBuffers> samples{};
  size_t next = 0;  // the buffer that comes back next

  WaveIn() = default;
  WaveIn(const WaveIn&) = delete;
  WaveIn& operator=(const WaveIn&) = delete;
  ~WaveIn() {
    if (in) {
      waveInReset(in);
      for (WAVEHDR& h : headers)
        if (h.dwFlags & WHDR_PREPARED) waveInUnprepareHeader(in, &h, sizeof h);
      waveInClose(in);
    }
    if (ready) CloseHandle(ready);
  }
};

GsmCaptureDeviceWin32::GsmCaptureDeviceWin32() = default;

GsmCaptureDeviceWin32::~GsmCaptureDeviceWin32() { Close(); }

int32_t GsmCaptureDeviceWin32::Open(const Gsm610WaveFormat& format, Callbacks callbacks) {
  if (format.FormatTag != Gsm610WaveFormat::FormatGsm610 || format.Channels != 1 || format.BlockAlign != BlockBytes ||
      format.SamplesPerBlock != GsmEncoder::SamplesPerBlock || format.SamplesPerSec == 0 ||
      format.SamplesPerSec > 192000)
    return BadFormat;
  Close();
  callbacks_ = std::move(callbacks);
  // Open even when the wave input fails: the caller has the failure, and its buffers wait here
  // until Close rather than each failing again.
  open_ = true;

  auto wave = std::make_unique<WaveIn>();
  wave->ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!wave->ready) return MMSYSERR_NOMEM;
  WAVEFORMATEX pcm{};
  pcm.wFormatTag = WAVE_FORMAT_PCM;
  pcm.nChannels = 1;
  pcm.nSamplesPerSec = format.SamplesPerSec;
  pcm.wBitsPerSample = 16;
  pcm.nBlockAlign = 2;
  pcm.nAvgBytesPerSec = pcm.nSamplesPerSec * pcm.nBlockAlign;
  if (const MMRESULT r =
          waveInOpen(&wave->in, WAVE_MAPPER, &pcm, reinterpret_cast<DWORD_PTR>(wave->ready), 0, CALLBACK_EVENT)) {
    wave->in = nullptr;
    return static_cast<int32_t>(r);
  }
  for (size_t i = 0; i < PcmBuffers; ++i) {
    WAVEHDR& h = wave->headers[i];
    h.lpData = reinterpret_cast<LPSTR>(wave->samples[i].data());
    h.dwBufferLength = static_cast<DWORD>(PcmSamples * sizeof(int16_t));
    if (const MMRESULT r = waveInPrepareHeader(wave->in, &h, sizeof h)) return static_cast<int32_t>(r);
  }
  wave_ = std::move(wave);
  return NoError;
}

int32_t GsmCaptureDeviceWin32::AddBuffer(CaptureBuffer* header) {
  if (!open_) return NotOpen;
  blocks_.Queue(header);
  return NoError;
}

int32_t GsmCaptureDeviceWin32::Start() {
  if (!open_) return NotOpen;
  if (!wave_ || worker_.joinable()) return NoError;  // a device that failed to open said so then
  wave_->next = 0;
  for (WAVEHDR& h : wave_->headers) {
    h.dwBytesRecorded = 0;
    if (const MMRESULT r = waveInAddBuffer(wave_->in, &h, sizeof h)) return static_cast<int32_t>(r);
  }
  stop_ = false;
  worker_ = std::thread([this] { Run(); });
  if (const MMRESULT r = waveInStart(wave_->in)) {
    Reset();
    return static_cast<int32_t>(r);
  }
  return NoError;
}

void GsmCaptureDeviceWin32::Reset() {
  stop_ = true;
  if (wave_) SetEvent(wave_->ready);
  if (worker_.joinable()) worker_.join();
  // Only now, with nobody left to queue them again, do the buffers come back.
  if (wave_) waveInReset(wave_->in);
  blocks_.Clear();
}

void GsmCaptureDeviceWin32::Close() {
  Reset();
  wave_.reset();
  open_ = false;
  callbacks_ = {};
}

void GsmCaptureDeviceWin32::Fail(const char* operation, int32_t code) {
  if (callbacks_.Failed) callbacks_.Failed(operation, code);
}

void GsmCaptureDeviceWin32::Run() {
  try {
    Record();
  } catch (const std::exception&) {
    Fail("WaveIn-Record", MMSYSERR_NOMEM);
  }
}

void GsmCaptureDeviceWin32::Record() {
  GsmEncoder encoder;
  WaveIn& wave = *wave_;
  while (!stop_) {
    WaitForSingleObject(wave.ready, INFINITE);
    // The driver marks a buffer done before it sets the event; they come back in queue order.
    while (!stop_ && (wave.headers[wave.next].dwFlags & WHDR_DONE)) {
      WAVEHDR& h = wave.headers[wave.next];
      const size_t bytes = std::min<size_t>(h.dwBytesRecorded, h.dwBufferLength) & ~size_t{1};
      blocks_.AddSamples(reinterpret_cast<const uint8_t*>(wave.samples[wave.next].data()), bytes, encoder,
                         callbacks_.BufferFilled);
      h.dwBytesRecorded = 0;
      if (const MMRESULT r = waveInAddBuffer(wave.in, &h, sizeof h))
        return Fail("WaveIn-AddBuffer", static_cast<int32_t>(r));
      wave.next = (wave.next + 1) % PcmBuffers;
    }
  }
}

}  // namespace quorvane
