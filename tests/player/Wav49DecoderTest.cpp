#include "player/Wav49Decoder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "format/RecordingBuilder.h"
#include "format/RecordingReader.h"
#include "player/AudioTimeline.h"
#include "player/GsmTone.h"
#include "support/TempDir.h"

namespace quorvane {
namespace {

using testing::EncodeTone;

double Rms(const int16_t* s, size_t n) {
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(n));
}

TEST(Wav49Decoder, GivesTheSamplesTheBlocksHold) {
  std::vector<int16_t> original;
  const std::vector<uint8_t> blocks = EncodeTone(25, &original);
  Wav49Decoder d;
  std::vector<int16_t> pcm;
  EXPECT_EQ(d.Decode(blocks.data(), blocks.size(), pcm), 25u);
  ASSERT_EQ(pcm.size(), 25u * 320);
  // The tone comes back: about its loudness, and in phase with the original after the codec's
  // start-up (GSM keeps phase within a few samples).
  EXPECT_NEAR(Rms(pcm.data() + 1600, 4800), Rms(original.data() + 1600, 4800), 2000);
  double dot = 0;
  for (size_t i = 1600; i < pcm.size(); ++i) dot += static_cast<double>(pcm[i]) * original[i];
  EXPECT_GT(dot, 0);
}

TEST(Wav49Decoder, DropsTheTailOfAPartialBlock) {
  const std::vector<uint8_t> blocks = EncodeTone(3);
  Wav49Decoder d;
  std::vector<int16_t> pcm;
  EXPECT_EQ(d.Decode(blocks.data(), 64, pcm), 0u);
  EXPECT_EQ(d.Decode(blocks.data(), 3 * 65 - 1, pcm), 2u);
  EXPECT_EQ(pcm.size(), 640u);
}

// The frames' chunks join into one stream from the start, whatever frame carries them.
TEST(AudioTimeline, JoinsEveryFramesAudioInOrder) {
  test::TempDir dir;
  testing::RecordingBuilder rec(16, 4, 32, true);
  const std::vector<uint8_t> tone = EncodeTone(40);
  const size_t sizes[] = {0, 975, 0, 650, 975, 0};  // 15 + 10 + 15 blocks
  size_t at = 0;
  for (size_t n : sizes) {
    rec.AddFrame({}, 0, 0, 0, std::vector<uint8_t>(tone.begin() + at, tone.begin() + at + n));
    at += n;
  }
  testing::WriteFile(dir / "rec", rec.Finished(6 * 100));
  const RecordingReader r = RecordingReader::Open(dir / "rec", 0);
  const AudioTimeline t = AudioTimeline::FromRecording(r);
  ASSERT_EQ(t.SampleCount(), 40 * 320);
  EXPECT_EQ(t.DurationMs(), 1600);

  Wav49Decoder whole;
  std::vector<int16_t> expected;
  whole.Decode(tone.data(), tone.size(), expected);
  // Read as the sound output reads it, a piece at a time.
  std::vector<int16_t> read(expected.size() + 10, 7);
  for (size_t at = 0; at < expected.size();) at += t.Read(static_cast<int64_t>(at), read.data() + at, 1600);
  read.resize(expected.size());
  EXPECT_EQ(read, expected);  // the decoder's state runs on across chunks
  int16_t past[4];
  EXPECT_EQ(t.Read(t.SampleCount(), past, 4), 0u);
  EXPECT_EQ(AudioTimeline::SampleAt(1500), 12000);
}

// A long recording's sound is decoded as it is read; a jump back or far ahead gives the samples
// of a straight read: exactly where the restart falls on the first chunk, within a hair where
// the decoder starts afresh inside the stream and has had a second to settle.
TEST(AudioTimeline, JumpsGiveTheSamplesOfAStraightRead) {
  test::TempDir dir;
  testing::RecordingBuilder rec(16, 4, 32, true);
  const std::vector<uint8_t> tone = EncodeTone(25 * 60);  // 60 s
  for (size_t at = 0; at < tone.size(); at += 650)
    rec.AddFrame({}, 0, 0, 0, std::vector<uint8_t>(tone.begin() + at, tone.begin() + at + 650));
  testing::WriteFile(dir / "rec", rec.Finished(60000));
  const RecordingReader r = RecordingReader::Open(dir / "rec", 0);
  const AudioTimeline t = AudioTimeline::FromRecording(r);
  ASSERT_EQ(t.DurationMs(), 60000);
  Wav49Decoder whole;
  std::vector<int16_t> expected;
  whole.Decode(tone.data(), tone.size(), expected);
  for (const int64_t ms : {40000, 30000, 500, 59000, 0}) {
    SCOPED_TRACE(ms);
    const int64_t first = AudioTimeline::SampleAt(ms);
    std::vector<int16_t> got(1600);
    ASSERT_EQ(t.Read(first, got.data(), got.size()), std::min<size_t>(1600, expected.size() - first));
    int maxDiff = 0;
    for (size_t i = 0; i < std::min<size_t>(1600, expected.size() - first); ++i)
      maxDiff = std::max(maxDiff, std::abs(got[i] - expected[first + i]));
    EXPECT_LT(maxDiff, 1024);  // a few percent of full scale at most, a second after the restart
  }
}

}  // namespace
}  // namespace quorvane
