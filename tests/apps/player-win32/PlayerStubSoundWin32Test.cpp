// The Windows stub's sound under Wine, run by tests/support/run-with-speaker.sh --record-monitor
// (a private PulseAudio server whose one sink is recorded into a file as the test runs; Wine's
// winepulse reaches it through PULSE_SERVER): a recording of a 440 Hz tone sounds at 440 Hz.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "format/RecordingBuilder.h"
#include "platform/win32/WideTextWin32.h"
#include "player/ToneRecording.h"
#include "support/ChildProcessWin32.h"
#include "support/TempDir.h"
#include "support/ToneAnalysis.h"
#include "support/WineHost.h"
#include "util/InputFile.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using testing::RecordingBuilder;

constexpr int MonitorRate = 16000;

// What the monitor has recorded so far.
std::vector<int16_t> MonitorSamples(const std::string& path) {
  InputFile file;
  file.Open(path);
  std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()) & ~size_t{1});
  bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()) & ~size_t{1});
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return samples;
}

TEST(PlayerStubSoundWin32Test, A440HzRecordingSoundsAt440HzOnTheSpeaker) {
  const char* monitor = std::getenv("QUORVANE_SPEAKER_MONITOR");
  if (!monitor) GTEST_SKIP() << "no recorded speaker (run under run-with-speaker.sh --record-monitor)";
  const std::string monitorPath = test::DosPathOf(monitor);

  test::TempDir dir;
  RecordingBuilder rec = testing::ToneRecording();
  rec.stub = testing::ReadFile(QUORVANE_WIN32_STUB);
  ASSERT_FALSE(rec.stub.empty());
  const std::string recording = dir / "SCR_tone.exe";
  testing::WriteFile(recording, rec.Finished(testing::ToneRecordingMs));

  // Before the player starts, the speaker is silent; the tone starts within a few seconds on a
  // cold Wine (the wait is generous, the analysis waits for a whole second of tone).
  const size_t before = MonitorSamples(monitorPath).size();
  auto player = test::ChildProcessWin32::Run(recording);
  std::vector<int16_t> heard;
  size_t onset = SIZE_MAX;
  for (auto until = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(250ms);
    heard = MonitorSamples(monitorPath);
    if (onset == SIZE_MAX)
      for (size_t i = before; i < heard.size() && onset == SIZE_MAX; ++i)
        if (std::abs(heard[i]) > 2000) onset = i;
    // A quarter of a second to settle, then one whole second.
    if (onset != SIZE_MAX && heard.size() >= onset + MonitorRate * 5 / 4) break;
  }
  ASSERT_NE(onset, SIZE_MAX) << "nothing loud reached the speaker (" << heard.size() - before << " samples heard)";
  ASSERT_GE(heard.size(), onset + MonitorRate * 5 / 4) << "the tone stopped within a second";
  EXPECT_TRUE(player.Running()) << "the ten-second recording is still playing";
  const auto from = heard.begin() + static_cast<std::ptrdiff_t>(onset + MonitorRate / 4);
  const std::vector<int16_t> second(from, from + MonitorRate);
  double energy = 0;
  for (int16_t s : second) energy += static_cast<double>(s) * s;
  EXPECT_GT(std::sqrt(energy / MonitorRate), 1000) << "the tone is too quiet";
  // Wine's clock and PulseAudio's resampling may shift the pitch by a few tenths of a per cent.
  EXPECT_NEAR(test::LoudestFrequency(second, MonitorRate, 200, 1000), 440, 5);
}

}  // namespace
}  // namespace quorvane
