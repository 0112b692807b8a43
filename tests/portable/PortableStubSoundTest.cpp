// The portable player stub's sound in the Debian 11 root, under tests/support/run-with-speaker.sh
// (a private PulseAudio server with one sink) and a private Xvfb: a recording of a 440 Hz tone
// sounds at 440 Hz on the sink's monitor.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "format/RecordingBuilder.h"
#include "player/PlayerProcess.h"
#include "player/ToneRecording.h"
#include "portable/PortableStub.h"
#include "support/TempDir.h"
#include "support/ToneAnalysis.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using test::TempDir;
using testing::Bytes;
using testing::InRoot;
using testing::MissingStub;
using testing::Quote;
using testing::RecordingBuilder;
using testing::Root;
using testing::WriteRecording;

TEST(PortableStubSound, A440HzRecordingSoundsAt440Hz) {
  if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "no private PulseAudio server";
  if (const auto missing = MissingStub()) GTEST_SKIP() << *missing;
  TempDir dir;
  RecordingBuilder rec = testing::ToneRecording();
  WriteRecording(rec, dir / "SCR_tone.exe", testing::ToneRecordingMs);

  const std::string raw = dir / "monitor.raw";
  testing::BackgroundProcess listener(
      {"/bin/sh", "-c",
       "exec timeout -s INT 8 parec -d speaker.monitor --raw --format=s16le --rate=16000 --channels=1 > " +
           Quote(raw)});
  testing::BackgroundProcess player({InRoot, Root, dir / "SCR_tone.exe"});
  EXPECT_NE(listener.WaitExit(60s), -2);
  EXPECT_TRUE(player.Running());

  const Bytes bytes = testing::ReadFile(raw);
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  // The loudest second heard: the tone, once the player has started.
  size_t bestStart = 0;
  double bestEnergy = 0;
  for (size_t start = 0; start + 16000 <= samples.size(); start += 4000) {
    double energy = 0;
    for (size_t i = start; i < start + 16000; ++i) energy += static_cast<double>(samples[i]) * samples[i];
    if (energy > bestEnergy) bestEnergy = energy, bestStart = start;
  }
  ASSERT_GE(samples.size(), 16000u) << "the monitor recorded " << samples.size() << " samples";
  const double rms = std::sqrt(bestEnergy / 16000);
  ASSERT_GT(rms, 1000) << "nothing loud reached the speaker";
  const std::vector<int16_t> second(samples.begin() + static_cast<std::ptrdiff_t>(bestStart),
                                    samples.begin() + static_cast<std::ptrdiff_t>(bestStart + 16000));
  EXPECT_NEAR(test::LoudestFrequency(second, 16000, 200, 1000), 440, 2);
}

}  // namespace
}  // namespace quorvane
