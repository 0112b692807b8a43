#include "platform/win32/GsmCaptureDeviceWin32.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <exception>
#include <vector>

#include "platform/gsm/GsmEncoder.h"
#include "platform/win32/WideTextWin32.h"

namespace quorvane {

namespace {
// Eight buffers of 80 ms: the driver has over half a second of room while the worker encodes.
constexpr size_t PcmBuffers = 8;
constexpr size_t PcmSamples = 2 * GsmCaptureDevice::SamplesPerBlock;

// "what: the wave input's text for the result".
std::string Says(const char* what, MMRESULT result) {
  wchar_t text[MAXERRORLENGTH] = {};
  std::string said = waveInGetErrorTextW(result, text, MAXERRORLENGTH) == MMSYSERR_NOERROR
                         ? WideTextWin32::ToUtf8(text)
                         : "wave input error " + std::to_string(result);
  // The recorder's message goes on after it: no full stop or line break of the system's own.
  while (!said.empty() && (said.back() == '.' || said.back() == '\n' || said.back() == '\r' || said.back() == ' '))
    said.pop_back();
  return std::string(what) + ": " + said;
}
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

GsmCaptureDeviceWin32::~GsmCaptureDeviceWin32() { Stop(); }

std::string GsmCaptureDeviceWin32::Start(Handlers handlers) {
  Stop();
  auto wave = std::make_unique<WaveIn>();
  wave->ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!wave->ready) return "cannot record: " + WideTextWin32::SystemMessage(GetLastError());
  WAVEFORMATEX pcm{};
  pcm.wFormatTag = WAVE_FORMAT_PCM;
  pcm.nChannels = 1;
  pcm.nSamplesPerSec = GsmCaptureDevice::SampleRate;
  pcm.wBitsPerSample = 16;
  pcm.nBlockAlign = 2;
  pcm.nAvgBytesPerSec = pcm.nSamplesPerSec * pcm.nBlockAlign;
  if (const MMRESULT r =
          waveInOpen(&wave->in, WAVE_MAPPER, &pcm, reinterpret_cast<DWORD_PTR>(wave->ready), 0, CALLBACK_EVENT)) {
    wave->in = nullptr;
    return Says("cannot open the sound input", r);
  }
  for (size_t i = 0; i < PcmBuffers; ++i) {
    WAVEHDR& h = wave->headers[i];
    h.lpData = reinterpret_cast<LPSTR>(wave->samples[i].data());
    h.dwBufferLength = static_cast<DWORD>(PcmSamples * sizeof(int16_t));
    if (const MMRESULT r = waveInPrepareHeader(wave->in, &h, sizeof h)) return Says("cannot record", r);
    if (const MMRESULT r = waveInAddBuffer(wave->in, &h, sizeof h)) return Says("cannot record", r);
  }
  wave_ = std::move(wave);
  handlers_ = std::move(handlers);
  stop_ = false;
  worker_ = std::thread([this] { Run(); });
  if (const MMRESULT r = waveInStart(wave_->in)) {
    Stop();
    return Says("cannot start the sound input", r);
  }
  return {};
}

void GsmCaptureDeviceWin32::Stop() {
  stop_ = true;
  if (wave_) SetEvent(wave_->ready);
  if (worker_.joinable()) worker_.join();
  // Only now, with nobody left to queue them again, do the buffers come back.
  wave_.reset();
  handlers_ = {};
}

void GsmCaptureDeviceWin32::Run() {
  std::string failure;
  try {
    failure = Record();
  } catch (const std::exception& e) {
    failure = std::string("recording stopped: ") + e.what();
  }
  if (!failure.empty() && !stop_ && handlers_.Failed) handlers_.Failed(failure);
}

std::string GsmCaptureDeviceWin32::Record() {
  GsmEncoder encoder;
  WaveIn& wave = *wave_;
  std::vector<uint8_t> blocks;
  while (!stop_) {
    WaitForSingleObject(wave.ready, INFINITE);
    // The driver marks a buffer done before it sets the event; they come back in queue order.
    blocks.clear();
    while (!stop_ && (wave.headers[wave.next].dwFlags & WHDR_DONE)) {
      WAVEHDR& h = wave.headers[wave.next];
      const size_t bytes = std::min<size_t>(h.dwBytesRecorded, h.dwBufferLength) & ~size_t{1};
      encoder.Encode(reinterpret_cast<const uint8_t*>(wave.samples[wave.next].data()), bytes, blocks);
      h.dwBytesRecorded = 0;
      if (const MMRESULT r = waveInAddBuffer(wave.in, &h, sizeof h)) return Says("recording stopped", r);
      wave.next = (wave.next + 1) % PcmBuffers;
    }
    if (!blocks.empty() && !stop_ && handlers_.Blocks) handlers_.Blocks(blocks.data(), blocks.size());
  }
  return {};
}

}  // namespace quorvane
