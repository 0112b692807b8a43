// How fast the player rebuilds a 1920x1080 recording at 32 bits, against the time the
// recording lasts. The recording is made here the way the recorder lays it out: 10 frames a
// second for 60 s; a first full screen of desktop-like content (flat areas, window frames,
// lines of "text"); then in every frame a 600x500 window whose content scrolls, a line of
// typing every third frame, and a band of the whole width every 17th frame.
//
//   player_bench                       runs the benchmarks (real-time factor in the counters)
//   player_bench --write FILE [SECS] [light]
//                                      writes that recording (no stub) for player-cpu.sh;
//                                      "light": only the typing and the bands, no scrolling window
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "format/FrameRecord.h"
#include "format/PacketCompressor.h"
#include "format/RecordingHeader.h"
#include "format/RecordingReader.h"
#include "player/RgbConverter.h"
#include "util/ByteOrder.h"

using namespace quorvane;

namespace {

constexpr int32_t W = 1920, H = 1080, Stride = W * 4;
constexpr int FramesPerSecond = 10;

uint32_t Desktop(int32_t x, int32_t y) {
  if (y < 40) return 0x203040;                                              // a task bar
  if ((x / 160 + y / 120) % 7 == 0) return 0xF0F0F0;                        // windows
  if (y % 18 < 10 && x % 9 < 6 && (x / 300 + y / 18) % 3) return 0x101010;  // lines of text
  return 0x3A6EA5 + static_cast<uint32_t>(y / 8);                           // the wallpaper's gradient
}

void PutPixel(std::vector<uint8_t>& rows, size_t at, uint32_t rgb) {
  rows[at] = static_cast<uint8_t>(rgb), rows[at + 1] = static_cast<uint8_t>(rgb >> 8);
  rows[at + 2] = static_cast<uint8_t>(rgb >> 16), rows[at + 3] = 0;
}

// One block, its rows drawn by `paint`.
template <class Paint>
void AddBlock(std::vector<uint8_t>& packet, int32_t l, int32_t t, int32_t r, int32_t b, Paint paint) {
  const size_t at = packet.size();
  packet.resize(at + RegionBlock::HeadSize + static_cast<size_t>(r - l) * 4 * (b - t));
  RegionBlock{l, t, r, b}.Encode(packet.data() + at);
  size_t p = at + RegionBlock::HeadSize;
  for (int32_t y = t; y < b; ++y)
    for (int32_t x = l; x < r; ++x, p += 4) PutPixel(packet, p, paint(x, y));
}

void WriteRecording(const std::string& path, int seconds, bool light = false) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const int frames = seconds * FramesPerSecond;
  RecordingHeader h;
  h.StartTime = 46371.5;
  h.FrameCount = frames;
  h.DurationMs = seconds * 1000;
  h.Width = W, h.Height = H, h.Stride = Stride, h.ImageSize = Stride * H, h.DibHeaderSize = 40;
  uint8_t head[RecordingHeader::Size];
  h.Encode(head);
  out.write(reinterpret_cast<char*>(head), sizeof head);
  uint8_t dib[40] = {};
  le::PutU32(dib, 40), le::PutI32(dib + 4, W), le::PutI32(dib + 8, -H), le::PutU16(dib + 12, 1),
      le::PutU16(dib + 14, 32);
  out.write(reinterpret_cast<char*>(dib), sizeof dib);

  PacketCompressor compressor;
  std::vector<uint8_t> packet, compressed;
  for (int f = 0; f < frames; ++f) {
    packet.clear();
    if (f == 0) {
      AddBlock(packet, 0, 0, W, H, Desktop);
    } else {
      const int32_t band = (f * 3) % 17 * 60;  // a band of the whole width now and then
      if (f % 17 == 0) AddBlock(packet, 0, band, W, band + 24, [&](int32_t x, int32_t y) { return Desktop(x + f, y); });
      const int32_t wl = 640, wt = 300;
      if (!light)
        AddBlock(packet, wl, wt, wl + 600, wt + 500, [&](int32_t x, int32_t y) {
          const int32_t line = (y + 2 * f) % 18;  // scrolling text
          return line < 10 && (x * 7 + (y + 2 * f) / 18 * 13) % 11 < 7 ? 0x202020u : 0xFFFFFFu;
        });
      if (f % 3 == 0)
        AddBlock(packet, 1400, 900, 1400 + 8 * (f % 40 + 1), 918, [](int32_t, int32_t) { return 0x000000u; });
    }
    compressor.Compress(packet, compressed);
    FrameRecord r;
    r.PacketSize = static_cast<int32_t>(compressed.size());
    r.CursorX = 700 + f % 300, r.CursorY = 500;
    uint8_t rec[FrameRecord::Size];
    r.Encode(rec);
    out.write(reinterpret_cast<char*>(rec), sizeof rec);
    out.write(reinterpret_cast<char*>(compressed.data()), static_cast<std::streamsize>(compressed.size()));
  }
  if (!out) throw std::runtime_error("cannot write " + path);
}

const std::string& Recording() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "quorvane-player-bench.rec").string();
    WriteRecording(p, 60);
    return p;
  }();
  return path;
}

// The whole recording rebuilt frame by frame: what playing it from start to end decodes.
void BM_DecodeRecording1080p(benchmark::State& state) {
  const RecordingReader r = RecordingReader::Open(Recording(), 0);
  FrameCanvas canvas = r.NewCanvas();
  for (auto _ : state) {
    canvas.Clear();
    for (size_t i = 0; i < r.Frames().size(); ++i) r.ApplyFrame(i, canvas);
    benchmark::DoNotOptimize(canvas.Pixels().data());
  }
  const double recorded = r.Header().DurationMs / 1000.0;
  state.counters["recorded_s"] = recorded;
  state.counters["x_real_time"] =
      benchmark::Counter(recorded * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["file_MB"] = static_cast<double>(r.FileSize()) / 1e6;
}
BENCHMARK(BM_DecodeRecording1080p)->Unit(benchmark::kMillisecond);

// The same with the changed regions turned into the window's texture format, as the player does.
void BM_DecodeAndConvert1080p(benchmark::State& state) {
  const RecordingReader r = RecordingReader::Open(Recording(), 0);
  const RgbConverter conv(32, {});
  FrameCanvas canvas = r.NewCanvas();
  std::vector<RegionBlock> changed;
  std::vector<uint32_t> staging(static_cast<size_t>(W) * H);
  for (auto _ : state) {
    canvas.Clear();
    for (size_t i = 0; i < r.Frames().size(); ++i) {
      changed.clear();
      r.ApplyFrame(i, canvas, &changed);
      for (const RegionBlock& b : changed)
        conv.Convert(canvas, b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top, staging.data(), b.Right - b.Left);
    }
    benchmark::DoNotOptimize(staging.data());
  }
  const double recorded = r.Header().DurationMs / 1000.0;
  state.counters["x_real_time"] =
      benchmark::Counter(recorded * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeAndConvert1080p)->Unit(benchmark::kMillisecond);

// A jump back: the screen at the last frame rebuilt from frame 0.
void BM_RebuildLastFrame1080p(benchmark::State& state) {
  const RecordingReader r = RecordingReader::Open(Recording(), 0);
  for (auto _ : state) benchmark::DoNotOptimize(r.RebuildAt(r.Frames().size() - 1).Pixels().data());
}
BENCHMARK(BM_RebuildLastFrame1080p)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--write") == 0) {
    WriteRecording(argv[2], argc >= 4 ? std::atoi(argv[3]) : 60, argc >= 5 && std::strcmp(argv[4], "light") == 0);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(std::filesystem::temp_directory_path() / "quorvane-player-bench.rec");
  return 0;
}
