// The recording core on a 1920x1080 screen at 32 bits, grabs served from memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "MemoryScreen.h"
#include "capture/ScreenCapture.h"
#include "format/PacketCompressor.h"
#include "format/RegionBlock.h"
#include "recorder/Recorder.h"
#include "support/FakePlayerStub.h"
#include "util/SteadyTickClock.h"

namespace quorvane {
namespace {

constexpr int32_t W = 1920, H = 1080;

// A tick over a screen that has not changed since the reference caught up with it.
void BM_ScanUnchangedScreen(benchmark::State& state) {
  // A 1920x1080 screen at 4 bytes a pixel is 8,294,400 bytes, held here and read by the capture
  // through a reference.
  bench::MemoryScreen screen(W, H);
  screen.PaintText(0, 0, W, H, 7);
  ScreenCapture capture(screen);
  capture.Prepare(32, true);
  std::vector<uint8_t> packet;
  packet.reserve(capture.MaxPacketSize());
  // These scans run before the clock starts, so taking in the freshly painted screen is left out
  // of the figure and only the repeated look at the same pixels is timed.
  for (int i = 0; i < 17; ++i) capture.Scan(packet);
  for (auto _ : state) {
    capture.Scan(packet);
    benchmark::DoNotOptimize(packet.data());
  }
}
BENCHMARK(BM_ScanUnchangedScreen)->Unit(benchmark::kMicrosecond);

// Overrides nothing, so the recorder runs on the listener's own defaults.
struct NullHost : RecorderListener {};

// A whole tick with a 600x500 area that changes every tick: scan, compression and the file write.
// The last two run on the recorder's writer thread: each tick waits for them (Flush), or the
// ticks that find the writer still full would be timed as skipped ones.
void BM_TickWith600x500Change(benchmark::State& state) {
  bench::MemoryScreen screen(W, H);
  screen.PaintText(0, 0, W, H, 7);
  SteadyTickClock clock;
  NullHost host;
  Recorder recorder(screen, clock, host);
  const auto dir = std::filesystem::temp_directory_path();
  const std::string stub = (dir / "quorvane-bench-stub").string();
  {
    const std::vector<uint8_t> bytes = test::FakePlayerStub();
    std::ofstream(stub, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  recorder.Settings().StubPath = stub;
  recorder.Settings().BitsPerPixel = 32;
  const std::string out = (dir / "quorvane-bench.exe").string();
  recorder.Start(out);
  for (int i = 0; i < 17; ++i) recorder.Tick();
  recorder.Flush();
  uint32_t seed = 1;
  int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    screen.PaintText(400, 300, 600, 500, ++seed);
    state.ResumeTiming();
    recorder.Tick();
    recorder.Flush();
  }
  bytes = std::filesystem::file_size(out);
  recorder.Stop();
  state.counters["file_MB_per_tick"] = benchmark::Counter(double(bytes) / 1e6 / double(state.iterations() + 17));
  std::filesystem::remove(out);
  std::filesystem::remove(stub);
}
BENCHMARK(BM_TickWith600x500Change)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Compression throughput of one 600x500 region packet.
void BM_EmitFrameCompression(benchmark::State& state) {
  bench::MemoryScreen screen(600, 500);
  screen.PaintText(0, 0, 600, 500, 3);
  // One region head followed by the raw rows: 600 * 500 * 4 = 1,200,000 bytes of pixels after the
  // head.
  std::vector<uint8_t> packet(RegionBlock::HeadSize + screen.pixels.size());
  RegionBlock{0, 0, 600, 500}.Encode(packet.data());
  std::copy(screen.pixels.begin(), screen.pixels.end(), packet.begin() + RegionBlock::HeadSize);
  PacketCompressor compressor;
  std::vector<uint8_t> out;
  for (auto _ : state) {
    compressor.Compress(packet, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(packet.size()));
  // Input over output, so higher is better: a packet of 1.2 MB squeezed into 0.3 MB gives 4.
  state.counters["ratio"] = double(packet.size()) / double(out.size());
}
BENCHMARK(BM_EmitFrameCompression)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvane

BENCHMARK_MAIN();
