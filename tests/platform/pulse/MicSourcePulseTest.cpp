// The microphone end to end: a private PulseAudio server plays a 440 Hz sine as its default
// source, the component records it through the worker thread and the dispatcher, and the bytes
// must decode, with libgsm and with outside decoders, to the tone and the time recorded.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "audio/Gsm610Audio.h"
#include "audio/GsmMicrophone.h"
#include "audio/PulseTest.h"
#include "audio/QueueDispatcher.h"
#include "platform/gsm/GsmEncoder.h"
#include "platform/pulse/GsmCaptureDevicePulse.h"
#include "platform/pulse/MicSourcePulse.h"
#include "support/TempDir.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
double Seconds(const std::vector<int16_t>& samples) { return samples.size() / 8000.0; }

// Joins every buffer handed to the audio handler.
struct Sink {
  std::vector<uint8_t> Bytes;
  std::vector<int32_t> Sizes;
  void Attach(Microphone& mic) {
    mic.SetAudioHandler([this](Microphone*, const uint8_t* data, int32_t size) {
      Bytes.insert(Bytes.end(), data, data + size);
      Sizes.push_back(size);
    });
  }
};

class ObservedGsmMicrophone : public GsmMicrophone {
 public:
  using GsmMicrophone::GsmMicrophone;
  std::vector<std::string> Errors;

 protected:
  void OnDeviceError(const std::string& operation, int32_t) override { Errors.push_back(operation); }
};

class MicSourcePulseTest : public test::PulseTest<> {
 protected:
  test::QueueDispatcher ui;
};

TEST_F(MicSourcePulseTest, FiveSecondsOfTheSourceDecodeToFiveSecondsOf440Hz) {
  std::unique_ptr<Microphone> mic = CreateMicSourcePulse(ui);
  Sink sink;
  sink.Attach(*mic);
  mic->SetBufferSize(1024);
  const auto started = Clock::now();
  mic->Open(8000, 1625);
  ASSERT_TRUE(mic->Active());
  ui.RunFor(5s);
  mic->Close();
  const double recorded = Seconds(Clock::now() - started);
  ui.RunPending();

  // Whole blocks only, as many as fit the recorder's 1024 bytes.
  ASSERT_FALSE(sink.Sizes.empty()) << ServerLog();
  for (int32_t size : sink.Sizes) EXPECT_EQ(size, 975);

  const std::vector<int16_t> pcm = test::DecodeGsm610(sink.Bytes);
  // The tail of the last, unfinished buffer (under 0.6 s) and the connection time are missing;
  // a loaded machine may take a while to connect.
  EXPECT_GT(Seconds(pcm), recorded - 1.5);
  EXPECT_LE(Seconds(pcm), recorded + 0.05);
  EXPECT_NEAR(test::StrongestFrequency(pcm, 8000), 440, 5);

  test::TempDir dir;
  test::WriteGsm610Wav(dir / "mic.wav", sink.Bytes);
  ASSERT_EQ(test::RunShell("sox -q '" + (dir / "mic.wav") + "' -t raw -e signed -b 16 -L '" + (dir / "sox.raw") + "'"),
            0);
  const std::vector<int16_t> sox = test::ReadRawS16(dir / "sox.raw");
  EXPECT_EQ(sox.size(), pcm.size());
  EXPECT_NEAR(test::StrongestFrequency(sox, 8000), 440, 5);

  ASSERT_EQ(test::RunShell("ffmpeg -nostdin -v error -i '" + (dir / "mic.wav") + "' -f s16le -acodec pcm_s16le '" +
                           (dir / "ffmpeg.raw") + "'"),
            0);
  const std::vector<int16_t> ffmpeg = test::ReadRawS16(dir / "ffmpeg.raw");
  EXPECT_EQ(ffmpeg.size(), pcm.size());
  EXPECT_NEAR(test::StrongestFrequency(ffmpeg, 8000), 440, 5);
}

// With the user-interface thread busy, only the queued buffers fill; what comes after is dropped
// rather than stored, and recording resumes as soon as buffers come back.
TEST_F(MicSourcePulseTest, WithNoFreeBufferTheRecordedSoundIsDropped) {
  GsmMicrophone mic(ui, std::make_unique<GsmCaptureDevicePulse>());
  Sink sink;
  sink.Attach(mic);
  mic.SetBufferSize(325);  // 0.2 s per buffer
  mic.SetNumBuffers(2);
  const auto started = Clock::now();
  mic.Open(8000, 1625);
  // Both buffers come back filled, then nothing more can be recorded until they are requeued.
  const auto deadline = Clock::now() + 30s;
  while (ui.Pending() < 2 && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(ui.Pending(), 2u) << ServerLog();
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(ui.Pending(), 2u);

  ui.RunPending();
  ASSERT_TRUE(ui.RunUntil([&] { return sink.Sizes.size() >= 6; }, 30s));
  mic.Close();
  const double elapsed = Seconds(Clock::now() - started);
  const std::vector<int16_t> pcm = test::DecodeGsm610(sink.Bytes);
  // Kept instead of dropped, the 1.5 s of the stall would be there too.
  EXPECT_LT(Seconds(pcm), elapsed - 1.0);
}

TEST_F(MicSourcePulseTest, ABufferReturnedAfterCloseIsNotDelivered) {
  std::unique_ptr<Microphone> mic = CreateMicSourcePulse(ui);
  Sink sink;
  sink.Attach(*mic);
  mic->SetBufferSize(130);
  mic->Open(8000, 1625);
  ASSERT_TRUE(ui.RunUntil([&] { return !sink.Sizes.empty(); }, 30s)) << ServerLog();
  const auto deadline = Clock::now() + 30s;
  while (ui.Pending() == 0 && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
  ASSERT_GT(ui.Pending(), 0u);
  const size_t delivered = sink.Sizes.size();
  mic->Close();
  ui.RunPending();
  EXPECT_EQ(sink.Sizes.size(), delivered);
  EXPECT_FALSE(mic->Active());
}

TEST_F(MicSourcePulseTest, TheComponentCanBeOpenedAgainAfterClose) {
  std::unique_ptr<Microphone> mic = CreateMicSourcePulse(ui);
  Sink sink;
  sink.Attach(*mic);
  mic->SetBufferSize(130);
  for (int round = 0; round < 2; ++round) {
    const size_t before = sink.Sizes.size();
    mic->Open(8000, 1625);
    ASSERT_TRUE(ui.RunUntil([&] { return sink.Sizes.size() >= before + 3; }, 30s)) << "round " << round;
    mic->Close();
  }
}

// Points the clients at a socket where no server listens, for one test.
class NoServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = getenv("PULSE_SERVER")) saved_ = old;
    setenv("PULSE_SERVER", ("unix:" + (dir_ / "no-server")).c_str(), 1);
  }
  void TearDown() override {
    if (saved_.empty())
      unsetenv("PULSE_SERVER");
    else
      setenv("PULSE_SERVER", saved_.c_str(), 1);
  }
  test::TempDir dir_;
  std::string saved_;
  test::QueueDispatcher ui;
};

TEST_F(NoServerTest, OpenEndsActiveTheFailureReachesTheHookAndNoBufferComes) {
  ObservedGsmMicrophone mic(ui, std::make_unique<GsmCaptureDevicePulse>());
  Sink sink;
  sink.Attach(mic);
  mic.SetBufferSize(1024);
  mic.Open(8000, 1625);
  EXPECT_TRUE(mic.Active());
  ASSERT_TRUE(ui.RunUntil([&] { return !mic.Errors.empty(); }, 30s));
  EXPECT_EQ(mic.Errors[0], "WaveIn-Open");
  ui.RunFor(1s);
  EXPECT_TRUE(sink.Sizes.empty());
  mic.Close();
  EXPECT_FALSE(mic.Active());
}

TEST_F(NoServerTest, TheFactorysComponentEndsActiveToo) {
  std::unique_ptr<Microphone> mic = CreateMicSourcePulse(ui);
  mic->Open(8000, 1625);
  EXPECT_TRUE(mic->Active());
  mic->Close();
  EXPECT_FALSE(mic->Active());
}

// A server of its own for one test, which the test may stop or freeze; PULSE_SERVER is restored
// afterwards.
class OwnServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = getenv("PULSE_SERVER")) saved_ = old;
    ASSERT_NO_THROW(server = std::make_unique<test::PulseServer>());
    server->Export();
  }
  void TearDown() override {
    server.reset();
    if (saved_.empty())
      unsetenv("PULSE_SERVER");
    else
      setenv("PULSE_SERVER", saved_.c_str(), 1);
  }
  std::unique_ptr<test::PulseServer> server;
  std::string saved_;
  test::QueueDispatcher ui;
};

TEST_F(OwnServerTest, TheServerEndingMidRecordingEndsTheSoundButNotTheComponent) {
  ObservedGsmMicrophone mic(ui, std::make_unique<GsmCaptureDevicePulse>());
  Sink sink;
  sink.Attach(mic);
  mic.SetBufferSize(130);
  mic.Open(8000, 1625);
  ASSERT_TRUE(ui.RunUntil([&] { return sink.Sizes.size() >= 2; }, 30s)) << server->Log();
  server.reset();
  ASSERT_TRUE(ui.RunUntil([&] { return !mic.Errors.empty(); }, 30s));
  EXPECT_EQ(mic.Errors[0], "WaveIn-Record");
  const size_t delivered = sink.Sizes.size();
  ui.RunFor(500ms);
  EXPECT_EQ(sink.Sizes.size(), delivered);
  EXPECT_TRUE(mic.Active());
  mic.Close();
  EXPECT_FALSE(mic.Active());
}

// A server that stops answering, before the connection or while recording, never holds up Close
// (the recorder's stop waits for it).
TEST_F(OwnServerTest, CloseReturnsWhenTheServerHangs) {
  for (bool frozenBeforeOpen : {true, false}) {
    SCOPED_TRACE(frozenBeforeOpen ? "hung before Open" : "hung while recording");
    std::unique_ptr<Microphone> mic = CreateMicSourcePulse(ui);
    Sink sink;
    sink.Attach(*mic);
    mic->SetBufferSize(130);
    if (frozenBeforeOpen) server->Freeze();
    mic->Open(8000, 1625);
    if (!frozenBeforeOpen) {
      ASSERT_TRUE(ui.RunUntil([&] { return !sink.Sizes.empty(); }, 30s));
      server->Freeze();
    }
    ui.RunFor(300ms);
    mic->Close();  // a hang here ends the test by its timeout
    EXPECT_FALSE(mic->Active());
    ui.RunPending();
    server->Thaw();
  }
}

// The encoder alone: its blocks are the WAV49 packing that libgsm and sox read back.
TEST(Gsm610EncoderPulseTest, BlocksDecodeToTheEncodedTone) {
  GsmEncoder encoder;
  std::vector<uint8_t> bytes;
  int16_t samples[320];
  uint8_t block[65];
  for (int b = 0; b < 50; ++b) {  // two seconds of 1 kHz
    for (int i = 0; i < 320; ++i)
      samples[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 1000 * (b * 320 + i) / 8000.0));
    encoder.EncodeBlock(samples, block);
    bytes.insert(bytes.end(), block, block + 65);
  }
  const std::vector<int16_t> pcm = test::DecodeGsm610(bytes);
  ASSERT_EQ(pcm.size(), 16000u);
  EXPECT_NEAR(test::StrongestFrequency(pcm, 8000), 1000, 5);

  test::TempDir dir;
  test::WriteGsm610Wav(dir / "tone.wav", bytes);
  ASSERT_EQ(
      test::RunShell("sox -q '" + (dir / "tone.wav") + "' -t raw -e signed -b 16 -L '" + (dir / "tone.raw") + "'"), 0);
  // sox carries its own copy of the same codec: the samples match exactly.
  EXPECT_EQ(test::ReadRawS16(dir / "tone.raw"), pcm);
}

}  // namespace
}  // namespace quorvane
