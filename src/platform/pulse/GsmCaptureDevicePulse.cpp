/*
 * Records from PulseAudio on a worker thread and hands encoded blocks to the owner's handlers.
 * Start begins the connection and launches Run; Record waits for the context, opens a stream and
 * iterates the main loop, calling Drain while the stream is ready. Stop sets stop_, wakes the loop
 * and joins the worker before it releases the connection and the handlers. Both handlers run on
 * the worker, so neither may call Start or Stop, which would have the thread join itself.
 */
#include "platform/pulse/GsmCaptureDevicePulse.h"

#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <cstring>
#include <exception>
#include <vector>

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
using StreamPtr = std::unique_ptr<pa_stream, StreamFree>;

constexpr size_t BlockPcmBytes = GsmEncoder::SamplesPerBlock * sizeof(int16_t);

std::string Says(const char* what, int error) { return std::string(what) + ": " + pa_strerror(error); }

}  // namespace

// The main loop and the context. Start creates and connects them on the caller's thread; from
// then on only the worker touches them (pa_mainloop_wakeup excepted, which any thread may call).
struct GsmCaptureDevicePulse::Connection {
  // Declared first so that it is destroyed last: the context works through this loop's API.
  std::unique_ptr<pa_mainloop, MainloopFree> loop;
  std::unique_ptr<pa_context, ContextFree> context;  // freed before the loop
};

GsmCaptureDevicePulse::GsmCaptureDevicePulse(std::string clientName) : clientName_(std::move(clientName)) {}

GsmCaptureDevicePulse::~GsmCaptureDevicePulse() { Stop(); }

std::string GsmCaptureDevicePulse::Start(Handlers handlers) {
  // Ends an earlier recording; assigning to a worker_ that is still joinable would terminate the
  // program.
  Stop();
  auto connection = std::make_unique<Connection>();
  connection->loop.reset(pa_mainloop_new());
  if (!connection->loop) return Says("cannot use PulseAudio", PA_ERR_INTERNAL);
  connection->context.reset(pa_context_new(pa_mainloop_get_api(connection->loop.get()), clientName_.c_str()));
  if (!connection->context) return Says("cannot use PulseAudio", PA_ERR_INTERNAL);
  // A recorder never starts a sound server of its own.
  if (pa_context_connect(connection->context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
    return Says("cannot connect to the PulseAudio server", pa_context_errno(connection->context.get()));
  // The members are filled only once the connection attempt has begun, so a failed Start leaves
  // the device stopped, and before the thread that reads them exists.
  connection_ = std::move(connection);
  handlers_ = std::move(handlers);
  stop_ = false;
  worker_ = std::thread([this] { Run(); });
  return {};
}

void GsmCaptureDevicePulse::Stop() {
  // The flag goes first, so that a worker woken from pa_mainloop_iterate sees it.
  stop_ = true;
  if (connection_) pa_mainloop_wakeup(connection_->loop.get());
  if (worker_.joinable()) worker_.join();
  connection_.reset();
  handlers_ = {};
}

void GsmCaptureDevicePulse::Run() {
  std::string failure;
  // An exception leaving a thread's function would terminate the program, so one thrown while
  // recording becomes a failure text.
  try {
    failure = Record();
  } catch (const std::exception& e) {
    failure = std::string("recording stopped: ") + e.what();
  }
  // A failure that coincides with Stop is not reported, because the owner has already asked for
  // the end.
  if (!failure.empty() && !stop_ && handlers_.Failed) handlers_.Failed(failure);
}

std::string GsmCaptureDevicePulse::Record() {
  GsmEncoder encoder;
  pa_mainloop* loop = connection_->loop.get();
  pa_context* context = connection_->context.get();
  while (!stop_) {
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(state)) return Says("cannot connect to the PulseAudio server", pa_context_errno(context));
    if (pa_mainloop_iterate(loop, 1, nullptr) < 0) return Says("PulseAudio's main loop failed", PA_ERR_INTERNAL);
  }
  if (stop_) return {};

  const pa_sample_spec spec{PA_SAMPLE_S16NE, GsmCaptureDevice::SampleRate, 1};
  StreamPtr stream(pa_stream_new(context, "Microphone", &spec, nullptr));
  if (!stream) return Says("cannot record from PulseAudio", pa_context_errno(context));
  // Fragments of two blocks keep the latency low without waking the worker for every sample.
  pa_buffer_attr attr;
  // All bits set is PulseAudio's mark for a default, so only fragsize is chosen here.
  std::memset(&attr, 0xff, sizeof attr);
  attr.fragsize = static_cast<uint32_t>(2 * BlockPcmBytes);
  if (pa_stream_connect_record(stream.get(), nullptr, &attr, PA_STREAM_ADJUST_LATENCY) < 0)
    return Says("cannot record from the default PulseAudio source", pa_context_errno(context));

  bool recording = false;  // the stream has been ready: a failure now ends a running recording
  while (!stop_) {
    const pa_stream_state_t state = pa_stream_get_state(stream.get());
    if (!PA_STREAM_IS_GOOD(state))
      return Says(recording ? "recording from PulseAudio stopped" : "cannot record from the default PulseAudio source",
                  pa_context_errno(context));
    if (state == PA_STREAM_READY) {
      recording = true;
      // No read callback is set: arriving data ends the blocking iterate call, and the next pass
      // fetches it here.
      if (!Drain(stream.get(), encoder)) return Says("recording from PulseAudio stopped", pa_context_errno(context));
    }
    if (pa_mainloop_iterate(loop, 1, nullptr) < 0) return Says("PulseAudio's main loop failed", PA_ERR_INTERNAL);
  }
  return {};
}

bool GsmCaptureDevicePulse::Drain(pa_stream* stream, GsmEncoder& encoder) {
  std::vector<uint8_t> blocks;
  while (pa_stream_readable_size(stream) > 0) {
    const void* data = nullptr;
    size_t bytes = 0;
    if (pa_stream_peek(stream, &data, &bytes) < 0) return false;
    // The buffer is empty, unlike a hole, which has a length; there is nothing to drop.
    if (bytes == 0) break;
    // A hole (no data) carries nothing to record.
    if (data) encoder.Encode(static_cast<const uint8_t*>(data), bytes, blocks);
    pa_stream_drop(stream);
  }
  // Everything encoded in this drain goes out in one call, and none is made when the encoder
  // produced nothing.
  if (!blocks.empty() && handlers_.Blocks) handlers_.Blocks(blocks.data(), blocks.size());
  return true;
}

}  // namespace quorvane
