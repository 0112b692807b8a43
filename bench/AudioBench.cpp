// The microphone's costs: encoding on the worker thread, and a push of blocks on its way to the
// user-interface thread.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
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

// A device whose blocks the benchmark pushes itself, as its thread would.
class LoopbackInput : public GsmCaptureDevice {
 public:
  std::string Start(Handlers h) override {
    handlers = std::move(h);
    return {};
  }
  void Stop() override { handlers = {}; }
  Handlers handlers;
};

// Two blocks, as PulseAudio's fragments bring them: into the backlog, posted, handed to the handler.
void BM_BlockDelivery(benchmark::State& state) {
  DirectDispatcher ui;
  auto device = std::make_unique<LoopbackInput>();
  LoopbackInput* input = device.get();
  GsmMicrophone mic(ui, std::move(device));
  std::vector<uint8_t> sink;
  sink.reserve(1024);
  mic.Open([&](const uint8_t* data, size_t size) { sink.assign(data, data + size); }, nullptr);
  const std::vector<uint8_t> blocks(2 * GsmCaptureDevice::BlockBytes, 0x5a);
  for (auto _ : state) input->handlers.Blocks(blocks.data(), blocks.size());
  state.SetItemsProcessed(state.iterations());
  mic.Close();
}
BENCHMARK(BM_BlockDelivery);

}  // namespace
}  // namespace quorvane

BENCHMARK_MAIN();
