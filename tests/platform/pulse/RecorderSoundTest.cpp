// Recordings with sound through the whole chain: a private PulseAudio server's tone, the
// microphone component on its worker thread, the dispatcher, the recorder's audio sink and the
// frame records of a real file, read back and decoded. Ticks come on a wall-clock schedule, with
// the dispatcher pumped in between as a shell's event loop would.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/Gsm610Audio.h"
#include "audio/PulseTest.h"
#include "audio/QueueDispatcher.h"
#include "format/RecordingReader.h"
#include "platform/pulse/MicSourcePulse.h"
#include "recorder/Recorder.h"
#include "support/FakePlayerStub.h"
#include "support/FakeScreen.h"
#include "support/TempDir.h"
#include "util/SteadyTickClock.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int64_t StubLength = 0x400;

struct MicHost : RecorderListener {
  explicit MicHost(UiDispatcher& ui) : ui(ui) {}
  std::unique_ptr<Microphone> CreateMicrophone() override { return CreateMicSourcePulse(ui); }
  void OnSoundProblem(const std::string& message) override { problems.push_back(message); }
  UiDispatcher& ui;
  std::vector<std::string> problems;
};

// One recorder on a small fake screen, writing into a temp folder.
class SoundRecording {
 public:
  explicit SoundRecording(int framesPerSecond) : host_(ui_), recorder_(screen_, clock_, host_) {
    const std::vector<uint8_t> stub = test::FakePlayerStub(StubLength);
    std::FILE* f = std::fopen((dir_ / "HeadFile.hdf").c_str(), "wb");
    std::fwrite(stub.data(), 1, stub.size(), f);
    std::fclose(f);
    recorder_.Settings().StubPath = dir_ / "HeadFile.hdf";
    recorder_.Settings().RecordSound = true;
    recorder_.Settings().MarkClicks = false;
    recorder_.Settings().BitsPerPixel = 8;
    recorder_.Settings().FrameIntervalMs = 1000 / framesPerSecond;
    screen_.Fill(0x336699);
  }

  std::string Path() const { return dir_ / "rec.exe"; }
  Recorder& Rec() { return recorder_; }
  const std::vector<std::string>& Problems() const { return host_.problems; }

  void Start() {
    ASSERT_EQ(recorder_.Start(Path()), Recorder::StartResult::Started);
    nextTick_ = Clock::now() + std::chrono::milliseconds(recorder_.Settings().FrameIntervalMs);
  }

  // Runs the event loop for `span`: ticks at the timer's interval, audio buffers in between.
  void Run(std::chrono::milliseconds span) {
    const auto end = Clock::now() + span;
    const auto interval = std::chrono::milliseconds(recorder_.Settings().FrameIntervalMs);
    while (Clock::now() < end) {
      ui_.RunFor(std::chrono::duration_cast<std::chrono::milliseconds>(std::min(nextTick_, end) - Clock::now()));
      if (Clock::now() >= nextTick_) {
        recorder_.Tick();
        // A late tick is not repeated, as with a message-loop timer.
        while (nextTick_ <= Clock::now()) nextTick_ += interval;
      }
    }
  }

  RecordingReader Stop() {
    recorder_.Stop();
    ui_.RunPending();
    return RecordingReader::Open(Path(), StubLength);
  }

  static std::vector<uint8_t> JoinedAudio(const RecordingReader& r) {
    std::vector<uint8_t> all;
    for (size_t i = 0; i < r.Frames().size(); ++i) {
      const std::vector<uint8_t> part = r.ReadAudio(i);
      EXPECT_EQ(part.size() % 65, 0u) << "frame " << i << " holds a partial block";
      all.insert(all.end(), part.begin(), part.end());
    }
    return all;
  }

 private:
  test::TempDir dir_;
  test::QueueDispatcher ui_;
  test::FakeScreen screen_{64, 48};
  SteadyTickClock clock_;
  MicHost host_;
  Recorder recorder_;
  Clock::time_point nextTick_;
};

class RecorderSoundTest : public test::PulseTest<::testing::TestWithParam<int>> {};

// However many buffers fall into one frame interval, all of their sound reaches the file: the
// frames' audio, joined, lasts as long as the recording (less the last, unfinished buffer and the
// server's start-up).
TEST_P(RecorderSoundTest, TheFramesAudioDecodesToTheRecordedTimeAndTone) {
  SoundRecording rec(GetParam());
  rec.Start();
  rec.Run(5s);
  const RecordingReader r = rec.Stop();
  EXPECT_EQ(r.Header().HasSound, 1);
  ASSERT_FALSE(r.Frames().empty());

  const std::vector<uint8_t> audio = SoundRecording::JoinedAudio(r);
  ASSERT_FALSE(audio.empty()) << ServerLog();
  const std::vector<int16_t> pcm = test::DecodeGsm610(audio);
  const double decoded = pcm.size() / 8000.0;
  const double recorded = r.Header().DurationMs / 1000.0;
  EXPECT_GT(decoded, recorded - 1.5);
  EXPECT_LT(decoded, recorded + 0.1);
  EXPECT_NEAR(test::StrongestFrequency(pcm, 8000), 440, 5);

  test::TempDir dir;
  test::WriteGsm610Wav(dir / "frames.wav", audio);
  ASSERT_EQ(
      test::RunShell("sox -q '" + (dir / "frames.wav") + "' -t raw -e signed -b 16 -L '" + (dir / "sox.raw") + "'"), 0);
  EXPECT_EQ(test::ReadRawS16(dir / "sox.raw").size(), pcm.size());
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, RecorderSoundTest, ::testing::Values(6, 1),
                         [](const auto& info) { return std::to_string(info.param) + "fps"; });

class RecorderPauseSoundTest : public test::PulseTest<> {};

// The paused time is not recorded, and neither is its sound.
TEST_F(RecorderPauseSoundTest, SoundOfAPauseDoesNotReachTheFile) {
  SoundRecording rec(6);
  rec.Start();
  rec.Run(2500ms);
  rec.Rec().Pause();
  rec.Run(2500ms);
  rec.Rec().Resume();
  rec.Run(2500ms);
  const RecordingReader r = rec.Stop();
  const std::vector<int16_t> pcm = test::DecodeGsm610(SoundRecording::JoinedAudio(r));
  const double decoded = pcm.size() / 8000.0;
  const double recorded = r.Header().DurationMs / 1000.0;
  EXPECT_NEAR(recorded, 5.0, 0.6);
  // Each side of the pause may lose part of a buffer.
  EXPECT_GT(decoded, recorded - 2.0);
  EXPECT_LT(decoded, recorded + 0.1);
}

// With no server to reach, the recording still runs with sound on and carries no audio; the user
// hears of it once, in PulseAudio's words, and not again for the silence that follows.
TEST(RecorderNoServerTest, HasSoundIsSetEveryFrameIsSilentAndTheFailureIsToldOnce) {
  test::TempDir nowhere;
  setenv("PULSE_SERVER", ("unix:" + (nowhere / "no-server")).c_str(), 1);
  SoundRecording rec(6);
  rec.Start();
  EXPECT_TRUE(rec.Rec().Settings().RecordSound);
  rec.Run(std::chrono::milliseconds(Recorder::SilentMicrophoneMs + 1000));
  const RecordingReader r = rec.Stop();
  unsetenv("PULSE_SERVER");
  EXPECT_EQ(rec.Problems(), std::vector<std::string>{"The microphone failed: cannot connect to the PulseAudio "
                                                     "server: Connection refused. The recording goes on without "
                                                     "sound."});
  EXPECT_EQ(r.Header().HasSound, 1);
  ASSERT_GT(r.Frames().size(), 5u);
  for (const RecordingFrame& f : r.Frames()) EXPECT_EQ(f.AudioSize, 0);
  EXPECT_EQ(r.TotalAudioBytes(), 0);
}

}  // namespace
}  // namespace quorvane
