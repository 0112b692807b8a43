// The headless recorder with --sound, run as a user runs it: under a private X server and
// PulseAudio server (the test's runners), its file read back and its audio decoded.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "audio/Gsm610Audio.h"
#include "format/RecordingReader.h"
#include "support/QuorvaneRecordFixture.h"

namespace quorvane {
namespace {

class QuorvaneRecordSoundTest : public test::QuorvaneRecordFixture {
 protected:
  // Its exit code; `environment` holds NAME=VALUE settings for the program. What it says on
  // stderr lands in `said`.
  int Record(const std::vector<std::string>& environment) {
    std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$@\" 2>&1", "sh", "/usr/bin/env"};
    argv.insert(argv.end(), environment.begin(), environment.end());
    for (const std::string& a : Command({"--sound", "--fps", "2", "--seconds", "4"})) argv.push_back(a);
    test::ChildProcess recorder(argv);
    said.clear();
    while (std::optional<std::string> line = recorder.ReadLine(patience)) said += *line + "\n";
    return ExitCode(recorder.Wait(patience));
  }
  std::string said;
};

TEST_F(QuorvaneRecordSoundTest, RecordsTheMicrophone) {
  ASSERT_NE(getenv("PULSE_SERVER"), nullptr) << "run this under tests/support/run-with-pulse.sh";
  ASSERT_EQ(Record({}), 0);
  EXPECT_EQ(said.find("warning"), std::string::npos) << said;
  const RecordingReader r = RecordingReader::Open(output_, StubLength);
  EXPECT_EQ(r.Header().HasSound, 1);
  std::vector<uint8_t> audio;
  for (size_t i = 0; i < r.Frames().size(); ++i) {
    const std::vector<uint8_t> part = r.ReadAudio(i);
    audio.insert(audio.end(), part.begin(), part.end());
  }
  const std::vector<int16_t> pcm = test::DecodeGsm610(audio);
  const double decoded = pcm.size() / 8000.0;
  const double recorded = r.Header().DurationMs / 1000.0;
  // The microphone opens first of all in the start and hands over its sound block by block, so
  // the sound of the rest of the start (grabbing the screen, writing the file's head) comes on top.
  EXPECT_GT(decoded, recorded - 1.5);
  EXPECT_LT(decoded, recorded + 0.5);
  EXPECT_NEAR(test::StrongestFrequency(pcm, 8000), 440, 5);
}

TEST_F(QuorvaneRecordSoundTest, WithoutAServerTheRecordingHasSoundOnAndNoAudio) {
  ASSERT_EQ(Record({"PULSE_SERVER=unix:" + (dir_ / "no-server")}), 0);
  EXPECT_NE(said.find("quorvane-record: warning: The microphone failed"), std::string::npos) << said;
  const RecordingReader r = RecordingReader::Open(output_, StubLength);
  EXPECT_EQ(r.Header().HasSound, 1);
  EXPECT_GE(r.Frames().size(), 6u);
  EXPECT_EQ(r.TotalAudioBytes(), 0);
}

}  // namespace
}  // namespace quorvane
