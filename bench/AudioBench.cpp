// The microphone's costs: encoding on the worker thread, and one buffer's trip through the
// component on the user-interface thread.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "audio/GsmMicrophone.h"
#include "platform/gsm/GsmEncoder.h"

namespace quorvane {
namespace {

// One 65-byte block (40 ms of sound) per iteration.
void BM_EncodeGsm610Block(benchmark::State& state) {
  GsmEncoder encoder;
  int16_t samples[320];
  for (int i = 0; i < 320; ++i) samples[i] = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 440 * i / 8000.0));
  uint8_t block[65];
  for (auto _ : state) {
    encoder.EncodeBlock(samples, block);
    benchmark::DoNotOptimize(block);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["realtime_x"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 0.040, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodeGsm610Block);

// Runs posts at once, as an idle event loop would.
class DirectDispatcher : public UiDispatcher {
 public:
  void Post(std::function<void()> work) override { work(); }
};

// A device that hands every queued buffer straight back, full.
class LoopbackInput : public GsmCaptureDevice {
 public:
  int32_t Open(const Gsm610WaveFormat&, Callbacks c) override {
    callbacks = std::move(c);
    return 0;
  }
  int32_t AddBuffer(CaptureBuffer* h) override {
    queued = h;
    return 0;
  }
  int32_t Start() override { return 0; }
  void Reset() override { queued = nullptr; }
  void Close() override {}
  void ReturnOne() {
    CaptureBuffer* h = queued;
    h->BytesRecorded = 975;
    callbacks.BufferFilled(h);
  }
  Callbacks callbacks;
  CaptureBuffer* queued = nullptr;
};

// One filled buffer of the recorder's size: post, copy for the handler, clear, queue again.
void BM_BufferCycle(benchmark::State& state) {
  DirectDispatcher ui;
  auto device = std::make_unique<LoopbackInput>();
  LoopbackInput* input = device.get();
  GsmMicrophone mic(ui, std::move(device));
  std::vector<uint8_t> sink;
  sink.reserve(1024);
  mic.SetAudioHandler([&](Microphone*, const uint8_t* data, int32_t size) { sink.assign(data, data + size); });
  mic.SetBufferSize(1024);
  mic.Open(8000, 1625);
  for (auto _ : state) input->ReturnOne();
  state.SetItemsProcessed(state.iterations());
  mic.Close();
}
BENCHMARK(BM_BufferCycle);

}  // namespace
}  // namespace quorvane

BENCHMARK_MAIN();
