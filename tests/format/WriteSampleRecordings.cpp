// Writes the sample recordings of tests/data/recordings and their expected.txt:
//
//   ninja -C build write_sample_recordings && build/bin/write_sample_recordings tests/data/recordings
//
// Each is made by the real Recorder from a scripted screen, a scripted mouse and, for one, a
// 440 Hz tone through the real GSM 6.10 encoder; the stub is the smallest one the recorder takes.
// The expected values come from what was fed in and from the recorder's own reference image
// after every frame, not from the reader, so the readers are checked against the recorder.
// Only StartTime (the local time of the run) changes from one run to the next.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "format/RecordingHeader.h"
#include "platform/gsm/GsmEncoder.h"
#include "recorder/Recorder.h"
#include "support/FakePlayerStub.h"
#include "support/FakeScreen.h"
#include "support/FakeTickClock.h"
#include "support/TempDir.h"
#include "util/ByteOrder.h"

namespace quorvane {
namespace {

using Bytes = std::vector<uint8_t>;

// FNV-1a, 64 bits, fed byte by byte.
struct Fnv1a64 {
  uint64_t value = 0xCBF29CE484222325u;
  void Add(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) value = (value ^ p[i]) * 0x100000001B3u;
  }
  void Add(const Bytes& b) { Add(b.data(), b.size()); }
};

// A microphone that hands over whatever the script gives it.
struct ScriptedMicrophone : Microphone {
  std::string Open(AudioHandler audio, ProblemHandler) override {
    handler = std::move(audio);
    return {};
  }
  void Close() override { handler = nullptr; }
  void Deliver(const Bytes& bytes) {
    if (handler) handler(bytes.data(), bytes.size());
  }
  AudioHandler handler;
};

struct Host : RecorderListener {
  std::unique_ptr<Microphone> CreateMicrophone() override {
    auto mic = std::make_unique<ScriptedMicrophone>();
    microphone = mic.get();
    return mic;
  }
  ScriptedMicrophone* microphone = nullptr;
};

struct ScriptedMouse : ClickSource {
  bool Start(PressHandler p) override {
    press = std::move(p);
    return true;
  }
  bool Stop() override {
    press = nullptr;
    return true;
  }
  PressHandler press;
};

// A continuous 440 Hz tone, 65-byte GSM 6.10 blocks of 320 samples each.
class Tone {
 public:
  Bytes Blocks(int count) {
    Bytes out(static_cast<size_t>(count) * GsmEncoder::BytesPerBlock);
    for (int b = 0; b < count; ++b) {
      int16_t samples[GsmEncoder::SamplesPerBlock];
      for (int16_t& s : samples)
        s = static_cast<int16_t>(std::lround(8000 * std::sin(2 * M_PI * 440 * static_cast<double>(sample_++) / 8000)));
      encoder_.EncodeBlock(samples, out.data() + static_cast<size_t>(b) * GsmEncoder::BytesPerBlock);
    }
    return out;
  }

 private:
  GsmEncoder encoder_;
  int64_t sample_ = 0;
};

void PaintScene(test::FakeScreen& screen, int step) {
  screen.Fill(0x203040);
  const int s = std::min(step, 11);                   // still from the 12th frame on
  screen.FillRect(2 + s * 3, 3 + s, 9, 7, 0xFFCC00);  // a moving box
  screen.FillRect(0, 25, 4 + s * 3, 2, 0x00FF7F);     // a growing line
  for (int i = 0; i < 8; ++i) screen.Set((s * 7 + i * 5) % 45, (i * 11) % 30, 0xFFFFFF - uint32_t(i) * 0x10101);
}

enum class Ending { Stopped, Unfinished, Cut };

struct Sample {
  const char* name;
  int32_t bits;
  bool sound;
  Ending ending;
  bool withStub = true;
};

constexpr int Frames = 18;
constexpr int32_t IntervalMs = 166;

void Write(const std::filesystem::path& dir, const Sample& sample, std::ofstream& expected) {
  test::TempDir work;
  const Bytes stub = test::FakePlayerStub(0x240);
  test::WriteAll(work / "HeadFile.hdf", stub);
  test::FakeScreen screen(45, 30);  // odd sizes: padded rows at every depth but 32
  test::FakeTickClock clock(5000);
  Host host;
  ScriptedMouse mouse;
  Tone tone;
  auto recorder = std::make_unique<Recorder>(screen, clock, host, &mouse);
  recorder->Settings().StubPath = work / "HeadFile.hdf";
  recorder->Settings().BitsPerPixel = sample.bits;
  recorder->Settings().RecordSound = sample.sound;
  recorder->Settings().FrameIntervalMs = IntervalMs;
  const std::string out = work / "out.exe";
  if (recorder->Start(out) != Recorder::StartResult::Started) throw std::runtime_error("the recorder did not start");

  // What each frame carries, as fed in: pointer and click, audio, and the screen after it.
  struct Frame {
    Bytes head;  // CursorX, CursorY (little-endian int32) and ClickCode
    Bytes audio;
    Bytes canvas;
  };
  std::vector<Frame> frames;
  uintmax_t lastRecordAt = 0;
  for (int step = 0; step < Frames; ++step) {
    PaintScene(screen, step);
    Frame f;
    const int32_t x = 3 + step * 2, y = step % 2 ? -4 : 17;  // off the screen's top now and then
    screen.SetCursor(x, y);
    uint8_t click = 0;
    if (step % 5 == 1) mouse.press(MouseButton::Left), click = 1;
    if (step % 5 == 3) mouse.press(MouseButton::Left), mouse.press(MouseButton::Right), click = 2;
    if (sample.sound && host.microphone) {
      f.audio = tone.Blocks(step % 2 ? 5 : 4);  // 1625 bytes a second at 6 frames a second
      host.microphone->Deliver(f.audio);
    }
    lastRecordAt = std::filesystem::file_size(out);
    recorder->Tick();
    clock.Advance(IntervalMs);
    f.head.resize(9);
    le::PutI32(f.head.data(), x);
    le::PutI32(f.head.data() + 4, y);
    f.head[8] = click;
    f.canvas = recorder->Capture().ReferenceImage();
    frames.push_back(std::move(f));
  }

  int32_t headerFrames = Frames, duration = Frames * IntervalMs;
  Bytes file;
  if (sample.ending == Ending::Unfinished) {
    file = test::ReadAll(out);  // as the file stands while the recording runs
    headerFrames = 0, duration = RecordingHeader::UnfinishedDuration;
    recorder.reset();
  } else {
    recorder->Stop();
    file = test::ReadAll(out);
  }
  if (sample.ending == Ending::Cut) {
    // Cut halfway through the last record: the header still counts every record.
    file.resize(static_cast<size_t>(lastRecordAt + (file.size() - lastRecordAt) / 2));
    frames.pop_back();
  }
  if (!sample.withStub) file.erase(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(stub.size()));
  test::WriteAll((dir / sample.name).string(), file);

  Fnv1a64 heads, audio, canvases;
  int64_t audioBytes = 0;
  for (const Frame& f : frames) {
    heads.Add(f.head);
    audio.Add(f.audio);
    canvases.Add(f.canvas);
    audioBytes += static_cast<int64_t>(f.audio.size());
  }
  Fnv1a64 last;
  if (!frames.empty()) last.Add(frames.back().canvas);
  char line[512];
  std::snprintf(line, sizeof line,
                "%s stub=%zu width=45 height=30 bits=%d sound=%d header_frames=%d duration_ms=%d frames=%zu "
                "audio_bytes=%lld ending=%s heads_fnv=%016llx audio_fnv=%016llx last_canvas_fnv=%016llx "
                "canvases_fnv=%016llx\n",
                sample.name, sample.withStub ? stub.size() : size_t{0}, sample.bits, sample.sound ? 1 : 0, headerFrames,
                duration, frames.size(), static_cast<long long>(audioBytes),
                sample.ending == Ending::Stopped ? "stopped"
                : sample.ending == Ending::Cut   ? "cut"
                                                 : "unfinished",
                static_cast<unsigned long long>(heads.value), static_cast<unsigned long long>(audio.value),
                static_cast<unsigned long long>(last.value), static_cast<unsigned long long>(canvases.value));
  expected << line;
}

}  // namespace
}  // namespace quorvane

int main(int argc, char** argv) {
  using namespace quorvane;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>   (tests/data/recordings)\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::ofstream expected(dir / "expected.txt");
  expected << "# Written by tests/format/WriteSampleRecordings.cpp; the fields are described in README.md.\n";
  const Sample samples[] = {
      {"depth4.exe", 4, false, Ending::Stopped},
      {"depth8-tone.exe", 8, true, Ending::Stopped},
      {"depth16.exe", 16, false, Ending::Stopped},
      {"depth32.exe", 32, false, Ending::Stopped},
      {"cut.exe", 16, true, Ending::Cut},
      {"unfinished.exe", 8, false, Ending::Unfinished},
      {"no-stub.bin", 32, false, Ending::Stopped, false},
  };
  try {
    for (const Sample& s : samples) Write(dir, s, expected);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  expected.close();
  if (!expected) {
    std::fprintf(stderr, "cannot write %s\n", (dir / "expected.txt").string().c_str());
    return 1;
  }
  return 0;
}
