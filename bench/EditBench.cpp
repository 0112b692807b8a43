// The editor on a 10-minute recording of a 1920x1080 screen at 32 bits and 10 frames a second,
// made here: a text-like picture, a 320x48 band typed into every frame, 20 s of stillness every
// minute, and sound (silence with a tone in the busy parts), handed over with the frames.
// Each edit writes a whole new file; the figure is the time for the whole recording.
#include <benchmark/benchmark.h>
#include <gsm.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "edit/RecordingEditor.h"
#include "format/RecordingBuilder.h"
#include "support/FakePlayerStub.h"

namespace quorvane {
namespace {

constexpr int32_t W = 1920, H = 1080, Frames = 6000;

// Rows that compress as a screen of text does: a light background with dark strokes.
testing::Bytes TextRows(int32_t w, int32_t h, uint32_t seed) {
  testing::Bytes rows(static_cast<size_t>(w) * h * 4);
  uint32_t x = seed * 2654435761u + 1;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t c = 0; c < w; ++c) {
      x = x * 1103515245u + 12345u;
      const bool ink = (y % 16) > 3 && (y % 16) < 13 && ((x >> 16) % 5 == 0);
      const uint8_t v = ink ? 0x20 : 0xF0;
      uint8_t* p = rows.data() + (static_cast<size_t>(y) * w + c) * 4;
      p[0] = v, p[1] = v, p[2] = ink ? 0x20 : 0xF4, p[3] = 0;
    }
  return rows;
}

const std::string& Recording() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "quorvane-edit-bench.exe").string();
    testing::RecordingBuilder rec(W, H, 32, true);
    rec.stub = test::FakePlayerStub();
    gsm g = gsm_create();
    int one = 1;
    gsm_option(g, GSM_OPT_WAV49, &one);
    size_t given = 0;
    for (int32_t f = 0; f < Frames; ++f) {
      const bool still = f % 600 >= 400;  // the last 20 s of every minute
      testing::Bytes packet;
      if (f == 0) {
        packet = rec.Region({0, 0, W, H}, TextRows(W, H, 1));
      } else if (!still) {
        const int32_t x = (f % 5) * 320, y = 100 + (f / 5 % 18) * 48;
        packet = rec.Region({x, y, x + 320, y + 48}, TextRows(320, 48, static_cast<uint32_t>(f)));
      }
      const size_t due = static_cast<size_t>(f + 1) * 5 / 2;
      testing::Bytes audio((due - given) * 65);
      for (size_t b = given; b < due; ++b) {
        gsm_signal s[320];
        for (int i = 0; i < 320; ++i)
          s[i] = static_cast<gsm_signal>(
              still ? 0 : 6000 * std::sin(2 * M_PI * 440 * static_cast<double>(b * 320 + i) / 8000));
        gsm_encode(g, s, audio.data() + (b - given) * 65);
        gsm_encode(g, s + 160, audio.data() + (b - given) * 65 + 32);
      }
      given = due;
      rec.AddFrame(packet, 900 + f % 100, 500, f % 50 == 0 && !still ? 1 : 0, audio);
    }
    gsm_destroy(g);
    testing::WriteFile(p, rec.Finished(Frames * 100));
    return p;
  }();
  return path;
}

void Edit(benchmark::State& state, EditRequest r) {
  r.input = Recording();
  r.output = (std::filesystem::temp_directory_path() / "quorvane-edit-bench-out.exe").string();
  for (auto _ : state) {
    std::filesystem::remove(r.output);
    RecordingEditor editor(r);
    benchmark::DoNotOptimize(editor.Write(r.output));
  }
  state.counters["input MB"] = static_cast<double>(std::filesystem::file_size(r.input)) / 1e6;
  state.counters["output MB"] = static_cast<double>(std::filesystem::file_size(r.output)) / 1e6;
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(Frames) * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
  std::filesystem::remove(r.output);
}

void BM_CutMiddle8Minutes(benchmark::State& state) {
  EditRequest r;
  r.kind = EditKind::Cut;
  r.fromMs = 60000;
  r.toMs = 540000;
  Edit(state, r);
}
BENCHMARK(BM_CutMiddle8Minutes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqueezeIdleTo2s(benchmark::State& state) {
  EditRequest r;
  r.kind = EditKind::Squeeze;
  r.idleMs = 2000;
  Edit(state, r);
}
BENCHMARK(BM_SqueezeIdleTo2s)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Redact(benchmark::State& state, AreaFill fill) {
  EditRequest r;
  r.kind = EditKind::Redact;
  r.areas = {{600, 300, 400, 200}};
  r.fill = fill;
  Edit(state, r);
}
BENCHMARK_CAPTURE(BM_Redact, Black, AreaFill::Black)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Redact, Pixelate, AreaFill::Pixelate)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DropSoundAndPointer(benchmark::State& state) {
  EditRequest r;
  r.dropSound = r.dropPointer = true;
  Edit(state, r);
}
BENCHMARK(BM_DropSoundAndPointer)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quorvane

BENCHMARK_MAIN();
