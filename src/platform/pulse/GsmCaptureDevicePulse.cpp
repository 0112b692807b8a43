#include "platform/pulse/GsmCaptureDevicePulse.h"

#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

#include "platform/gsm/GsmEncoder.h"

namespace quorvane {
namespace {

struct MainloopFree {
  void operator()(pa_mainloop* m) const { pa_mainloop_free(m); }
};
struct ContextFree {
  void operator()(pa_context* c) const {
    pa_context_disconnect(c);
    pa_context_unref(c);
  }
};
struct StreamFree {
  void operator()(pa_stream* s) const {
    pa_stream_disconnect(s);
    pa_stream_unref(s);
  }
};
using MainloopPtr = std::unique_ptr<pa_mainloop, MainloopFree>;
using ContextPtr = std::unique_ptr<pa_context, ContextFree>;
using StreamPtr = std::unique_ptr<pa_stream, StreamFree>;

constexpr size_t BlockPcmBytes = GsmEncoder::SamplesPerBlock * sizeof(int16_t);
constexpr uint32_t BlockBytes = GsmEncoder::BytesPerBlock;

}  // namespace

GsmCaptureDevicePulse::GsmCaptureDevicePulse(std::string clientName) : clientName_(std::move(clientName)) {}

GsmCaptureDevicePulse::~GsmCaptureDevicePulse() { Close(); }

int32_t GsmCaptureDevicePulse::Open(const Gsm610WaveFormat& format, Callbacks callbacks) {
  if (format.FormatTag != Gsm610WaveFormat::FormatGsm610 || format.Channels != 1 || format.BlockAlign != BlockBytes ||
      format.SamplesPerBlock != GsmEncoder::SamplesPerBlock || format.SamplesPerSec == 0 ||
      format.SamplesPerSec > PA_RATE_MAX)
    return BadFormat;
  Close();
  format_ = format;
  callbacks_ = std::move(callbacks);
  open_ = true;
  return NoError;
}

int32_t GsmCaptureDevicePulse::AddBuffer(CaptureBuffer* header) {
  if (!open_) return NotOpen;
  blocks_.Queue(header);
  return NoError;
}

int32_t GsmCaptureDevicePulse::Start() {
  if (!open_) return NotOpen;
  if (worker_.joinable()) return NoError;
  stop_ = false;
  worker_ = std::thread([this] { Run(); });
  return NoError;
}

void GsmCaptureDevicePulse::Reset() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    if (mainloop_) pa_mainloop_wakeup(mainloop_);
  }
  if (worker_.joinable()) worker_.join();
  blocks_.Clear();
}

void GsmCaptureDevicePulse::Close() {
  Reset();
  open_ = false;
  callbacks_ = {};
}

void GsmCaptureDevicePulse::Fail(const char* operation, int32_t code) {
  if (callbacks_.Failed) callbacks_.Failed(operation, code);
}

void GsmCaptureDevicePulse::Run() {
  try {
    Record();
  } catch (const std::exception&) {
    Fail("WaveIn-Record", PA_ERR_INTERNAL);
  }
}

void GsmCaptureDevicePulse::Record() {
  GsmEncoder encoder;
  MainloopPtr loop(pa_mainloop_new());
  if (!loop) return Fail("WaveIn-Open", PA_ERR_INTERNAL);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_) return;
    mainloop_ = loop.get();
  }
  // Reset may wake the loop only while it exists.
  struct Unpublish {
    GsmCaptureDevicePulse* self;
    ~Unpublish() {
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->mainloop_ = nullptr;
    }
  } unpublish{this};

  ContextPtr context(pa_context_new(pa_mainloop_get_api(loop.get()), clientName_.c_str()));
  if (!context) return Fail("WaveIn-Open", PA_ERR_INTERNAL);
  // A recorder never starts a sound server of its own.
  if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
    return Fail("WaveIn-Open", pa_context_errno(context.get()));
  while (!stop_) {
    const pa_context_state_t state = pa_context_get_state(context.get());
    if (state == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(state)) return Fail("WaveIn-Open", pa_context_errno(context.get()));
    if (pa_mainloop_iterate(loop.get(), 1, nullptr) < 0) return Fail("WaveIn-Open", PA_ERR_INTERNAL);
  }
  if (stop_) return;

  const pa_sample_spec spec{PA_SAMPLE_S16NE, format_.SamplesPerSec, 1};
  StreamPtr stream(pa_stream_new(context.get(), "Microphone", &spec, nullptr));
  if (!stream) return Fail("WaveIn-Open", pa_context_errno(context.get()));
  // Fragments of two blocks keep the latency low without waking the worker for every sample.
  pa_buffer_attr attr;
  std::memset(&attr, 0xff, sizeof attr);
  attr.fragsize = static_cast<uint32_t>(2 * BlockPcmBytes);
  if (pa_stream_connect_record(stream.get(), nullptr, &attr, PA_STREAM_ADJUST_LATENCY) < 0)
    return Fail("WaveIn-Open", pa_context_errno(context.get()));

  bool recording = false;  // the stream has been ready: a failure now ends a running recording
  while (!stop_) {
    const pa_stream_state_t state = pa_stream_get_state(stream.get());
    if (!PA_STREAM_IS_GOOD(state))
      return Fail(recording ? "WaveIn-Record" : "WaveIn-Open", pa_context_errno(context.get()));
    if (state == PA_STREAM_READY) {
      recording = true;
      if (!Drain(stream.get(), encoder)) return Fail("WaveIn-Record", pa_context_errno(context.get()));
    }
    if (pa_mainloop_iterate(loop.get(), 1, nullptr) < 0) return Fail("WaveIn-Record", PA_ERR_INTERNAL);
  }
}

bool GsmCaptureDevicePulse::Drain(pa_stream* stream, GsmEncoder& encoder) {
  while (pa_stream_readable_size(stream) > 0) {
    const void* data = nullptr;
    size_t bytes = 0;
    if (pa_stream_peek(stream, &data, &bytes) < 0) return false;
    if (bytes == 0) break;
    // A hole (no data) carries nothing to record.
    if (data) blocks_.AddSamples(static_cast<const uint8_t*>(data), bytes, encoder, callbacks_.BufferFilled);
    pa_stream_drop(stream);
  }
  return true;
}

}  // namespace quorvane
