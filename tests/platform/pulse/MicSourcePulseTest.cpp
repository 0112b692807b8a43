// The microphone end to end: a private PulseAudio server plays a 440 Hz sine as its default
// source, the component records it through the worker thread and the dispatcher, and the bytes
// must decode, with libgsm and with outside decoders, to the tone and the time recorded.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/Gsm610Audio.h"
#include "audio/PulseTest.h"
#include "audio/QueueDispatcher.h"
#include "platform/gsm/GsmEncoder.h"
#include "platform/pulse/MicSourcePulse.h"
#include "support/TempDir.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
double Seconds(const std::vector<int16_t>& samples) { return samples.size() / 8000.0; }

// Joins every delivery of sound and keeps the problems told.
struct Sink {
  std::vector<uint8_t> Bytes;
  std::vector<size_t> Sizes;
  std::vector<std::string> Problems;
  std::string Open(Microphone& mic) {
    return mic.Open(
        [this](const uint8_t* data, size_t size) {
          Bytes.insert(Bytes.end(), data, data + size);
          Sizes.push_back(size);
        },
        [this](const std::string& what) { Problems.push_back(what); });
  }
};

class MicSourcePulseTest : public test::PulseTest<> {
 protected:
  test::QueueDispatcher ui;
};

TEST_F(MicSourcePulseTest, FiveSecondsOfTheSourceDecodeToFiveSecondsOf440Hz) {
  std::unique_ptr<Microphone> mic = CreateMicSourcePulse(ui);
  Sink sink;
  const auto started = Clock::now();
  ASSERT_EQ(sink.Open(*mic), "") << ServerLog();
  ui.RunFor(5s);
  mic->Close();
  const double recorded = Seconds(Clock::now() - started);
  ui.RunPending();

  ASSERT_FALSE(sink.Sizes.empty()) << ServerLog();
  for (size_t size : sink.Sizes) EXPECT_EQ(size % 65, 0u) << "whole blocks only";
  EXPECT_TRUE(sink.Problems.empty()) << sink.Problems.front();

  const std::vector<int16_t> pcm = test::DecodeGsm610(sink.Bytes);
  // The connection time and the samples of an unfinished block are missing; a loaded machine may
  // take a while to connect.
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

// With the user-interface thread busy, the sound recorded meanwhile waits in one post and arrives
// whole once the thread is back.
TEST_F(MicSourcePulseTest, ABusyUserInterfaceThreadGetsTheSoundOfItsStallInOnePiece) {
  std::unique_ptr<Microphone> mic = CreateMicSourcePulse(ui);
  Sink sink;
  ASSERT_EQ(sink.Open(*mic), "");
  ASSERT_TRUE(ui.RunUntil([&] { return !sink.Sizes.empty(); }, 30s)) << ServerLog();
  const auto stalled = Clock::now();
  const size_t before = sink.Bytes.size();
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(ui.Pending(), 1u);
  ui.RunPending();
  const double stall = Seconds(Clock::now() - stalled);
  mic->Close();
  ASSERT_EQ(sink.Sizes.size(), 2u);
  const double delivered =
      Seconds(test::DecodeGsm610(std::vector<uint8_t>(sink.Bytes.begin() + before, sink.Bytes.end())));
  EXPECT_GT(delivered, stall - 0.5) << "the stall's sound is kept";
  EXPECT_LE(delivered, stall + 0.05);
}

TEST_F(MicSourcePulseTest, NothingIsDeliveredAfterCloseAndTheMicrophoneOpensAgain) {
  std::unique_ptr<Microphone> mic = CreateMicSourcePulse(ui);
  Sink sink;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const size_t before = sink.Sizes.size();
    ASSERT_EQ(sink.Open(*mic), "");
    ASSERT_TRUE(ui.RunUntil([&] { return sink.Sizes.size() >= before + 3; }, 30s)) << ServerLog();
    const auto deadline = Clock::now() + 30s;
    while (ui.Pending() == 0 && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
    ASSERT_GT(ui.Pending(), 0u);
    const size_t delivered = sink.Sizes.size();
    mic->Close();
    ui.RunPending();
    EXPECT_EQ(sink.Sizes.size(), delivered) << "sound pushed before Close came after it";
  }
  EXPECT_TRUE(sink.Problems.empty());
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

// The one message is Open's, in PulseAudio's words; nothing follows it.
TEST_F(NoServerTest, OpenFailsOnceWithPulseAudiosTextAndNothingFollows) {
  std::unique_ptr<Microphone> mic = CreateMicSourcePulse(ui);
  Sink sink;
  EXPECT_EQ(sink.Open(*mic), "cannot connect to the PulseAudio server: Connection refused");
  ui.RunFor(1s);
  EXPECT_TRUE(sink.Problems.empty());
  EXPECT_TRUE(sink.Sizes.empty());
  mic->Close();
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

TEST_F(OwnServerTest, TheServerEndingMidRecordingIsToldOnceInPulseAudiosWords) {
  std::unique_ptr<Microphone> mic = CreateMicSourcePulse(ui);
  Sink sink;
  ASSERT_EQ(sink.Open(*mic), "");
  ASSERT_TRUE(ui.RunUntil([&] { return sink.Sizes.size() >= 2; }, 30s)) << server->Log();
  server.reset();
  ASSERT_TRUE(ui.RunUntil([&] { return !sink.Problems.empty(); }, 30s));
  const size_t delivered = sink.Sizes.size();
  ui.RunFor(1s);
  EXPECT_EQ(sink.Problems, std::vector<std::string>{"recording from PulseAudio stopped: Connection terminated"});
  EXPECT_EQ(sink.Sizes.size(), delivered);
  mic->Close();
}

// A server that stops answering, before the connection or while recording, never holds up Close
// (the recorder's stop waits for it).
TEST_F(OwnServerTest, CloseReturnsWhenTheServerHangs) {
  for (bool frozenBeforeOpen : {true, false}) {
    SCOPED_TRACE(frozenBeforeOpen ? "hung before Open" : "hung while recording");
    std::unique_ptr<Microphone> mic = CreateMicSourcePulse(ui);
    Sink sink;
    if (frozenBeforeOpen) server->Freeze();
    EXPECT_EQ(sink.Open(*mic), "");
    if (!frozenBeforeOpen) {
      ASSERT_TRUE(ui.RunUntil([&] { return !sink.Sizes.empty(); }, 30s));
      server->Freeze();
    }
    ui.RunFor(300ms);
    mic->Close();  // a hang here ends the test by its timeout
    ui.RunPending();
    server->Thaw();
  }
}

// Digital silence settles into one block, the one the recorder takes for a muted microphone;
// the faintest noise never gives it.
TEST(Gsm610EncoderPulseTest, ZerosSettleIntoTheSilentBlockAndTheFaintestNoiseNever) {
  GsmEncoder encoder;
  int16_t samples[320];
  uint8_t block[65];
  const std::vector<uint8_t> silent(GsmCaptureDevice::SilentBlock.begin(), GsmCaptureDevice::SilentBlock.end());
  for (int b = 0; b < 25; ++b) {  // one second of 1 kHz
    for (int i = 0; i < 320; ++i)
      samples[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 1000 * (b * 320 + i) / 8000.0));
    encoder.EncodeBlock(samples, block);
  }
  std::fill(std::begin(samples), std::end(samples), int16_t{0});
  for (int b = 0; b < 25; ++b) encoder.EncodeBlock(samples, block);
  EXPECT_EQ(std::vector<uint8_t>(block, block + 65), silent);
  uint32_t noise = 1;
  for (int b = 0; b < 100; ++b) {
    for (int16_t& s : samples) s = static_cast<int16_t>(((noise = noise * 1103515245u + 12345u) >> 16) % 3) - 1;
    encoder.EncodeBlock(samples, block);
    EXPECT_NE(std::vector<uint8_t>(block, block + 65), silent) << b;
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

// Samples come in whatever amounts the sound system hands over; the blocks do not depend on them.
TEST(Gsm610EncoderPulseTest, SamplesInAnyAmountsGiveTheSameBlocks) {
  std::vector<int16_t> tone(8000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / 8000.0));
  const auto* pcm = reinterpret_cast<const uint8_t*>(tone.data());
  const size_t bytes = tone.size() * sizeof(int16_t);

  GsmEncoder whole;
  std::vector<uint8_t> expected(25 * 65);
  for (int b = 0; b < 25; ++b) whole.EncodeBlock(tone.data() + b * 320, expected.data() + b * 65);

  for (size_t chunk : {size_t{1}, size_t{333}, size_t{640}, size_t{4001}, bytes}) {
    GsmEncoder encoder;
    std::vector<uint8_t> blocks;
    for (size_t at = 0; at < bytes; at += chunk) encoder.Encode(pcm + at, std::min(chunk, bytes - at), blocks);
    EXPECT_EQ(blocks, expected) << "in chunks of " << chunk << " bytes";
  }
}

}  // namespace
}  // namespace quorvane
