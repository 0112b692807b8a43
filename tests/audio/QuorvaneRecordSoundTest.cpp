// The headless recorder with --sound, run as a user runs it: under a private X server and
// PulseAudio server (the test's runners), its file read back and its audio decoded.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Gsm610Audio.h"
#include "recorder/RecordingReader.h"

#ifndef QUORVANE_RECORD
#error "QUORVANE_RECORD names the quorvane-record program"
#endif

namespace quorvane {
namespace {

// The stub's size on disk must match the offset given to the reader, so both come from here.
constexpr int64_t StubLength = 64;

// Each test gets its own folder with a fresh stub, runs the recorder into it and opens the result.
class QuorvaneRecordSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::FILE* f = std::fopen(Stub().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::vector<uint8_t> stub(StubLength, 0x5A);
    std::fwrite(stub.data(), 1, stub.size(), f);
    std::fclose(f);
  }
  std::string Stub() const { return dir / "HeadFile.hdf"; }
  std::string Output() const { return dir / "rec.exe"; }
  // `environment` is put before the program as shell assignments, so it changes that one run only;
  // empty keeps the inherited settings. Output and errors go to out.txt for Said() to show on
  // failure.
  int Record(const std::string& environment) {
    return test::RunShell(environment + " '" + QUORVANE_RECORD + "' --sound --fps 2 --seconds 4 --stub '" +
                          Stub() + "' '" + Output() + "' >'" + (dir / "out.txt") + "' 2>&1");
  }
  std::string Said() const {
    const std::vector<uint8_t> text = test::ReadFileBytes(dir / "out.txt");
    return std::string(text.begin(), text.end());
  }
  test::TempFolder dir;
};

TEST_F(QuorvaneRecordSoundTest, RecordsTheMicrophone) {
  ASSERT_NE(getenv("PULSE_SERVER"), nullptr) << "run this under tests/support/run-with-pulse.sh";
  ASSERT_EQ(Record(""), 0) << Said();
  const RecordingReader r = RecordingReader::Open(Output(), StubLength);
  EXPECT_EQ(r.Header().HasSound, 1);
  std::vector<uint8_t> audio;
  // The sound is spread over the frames, so the parts are joined in frame order before decoding,
  // which accepts only whole blocks in total.
  for (size_t i = 0; i < r.Frames().size(); ++i) {
    const std::vector<uint8_t> part = r.ReadAudio(i);
    audio.insert(audio.end(), part.begin(), part.end());
  }
  const std::vector<int16_t> pcm = test::DecodeGsm610(audio);
  const double decoded = pcm.size() / 8000.0;
  const double recorded = r.Header().DurationMs / 1000.0;
  // Sound may fall short by up to 1.5 s but hardly exceed the recording: 4 s allows 2.5 to 4.1 s.
  EXPECT_GT(decoded, recorded - 1.5);
  EXPECT_LT(decoded, recorded + 0.1);
  // 440 Hz lies on the 5 Hz search grid, so one step either way still passes.
  EXPECT_NEAR(test::StrongestFrequency(pcm, 8000), 440, 5);
}

TEST_F(QuorvaneRecordSoundTest, WithoutAServerTheRecordingHasSoundOnAndNoAudio) {
  // The socket path lies in the test's folder, where nothing creates it, so connecting must fail.
  ASSERT_EQ(Record("PULSE_SERVER='unix:" + (dir / "no-server") + "'"), 0) << Said();
  const RecordingReader r = RecordingReader::Open(Output(), StubLength);
  EXPECT_EQ(r.Header().HasSound, 1);
  // 4 s at 2 frames per second is about 8, which leaves room for a slow start.
  EXPECT_GE(r.Frames().size(), 6u);
  EXPECT_EQ(r.TotalAudioBytes(), 0);
}

}  // namespace
}  // namespace quorvane
