// The microphone of quorvane-record.exe under Wine, run by tests/support/run-with-pulse.sh (a
// private PulseAudio server whose default source is a pipe fed with a 440 Hz tone in real time;
// Wine's winepulse reaches it through PULSE_SERVER): the recording's joined audio, in whole
// 65-byte GSM 6.10 blocks, decodes to about the recorded length, at 440 Hz. Without a sound
// server the device's failure is reported once and the recording goes on silent.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "format/RecordingReader.h"
#include "platform/win32/GsmCaptureDeviceWin32.h"
#include "platform/win32/WideTextWin32.h"
#include "player/AudioTimeline.h"
#include "support/FakePlayerStub.h"
#include "support/TempDir.h"
#include "support/ToneAnalysis.h"

namespace quorvane {
namespace {

// Runs quorvane-record.exe with `arguments` and returns its exit code and what it wrote to stderr.
struct RecorderRun {
  DWORD code = 99;
  std::string errors;
};

RecorderRun RunRecorder(const test::TempDir& dir, const std::wstring& arguments) {
  const std::string errorsPath = dir / "stderr.txt";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE errors = CreateFileW(WideTextWin32::FromUtf8(errorsPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                    &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(errors, INVALID_HANDLE_VALUE);
  std::wstring command = L"\"" + WideTextWin32::FromUtf8(QUORVANE_RECORD_EXE) + L"\" " + arguments;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = errors;
  si.hStdError = errors;
  PROCESS_INFORMATION pi{};
  RecorderRun run;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot start " << QUORVANE_RECORD_EXE << ": " << WideTextWin32::SystemMessage(GetLastError());
    CloseHandle(errors);
    return run;
  }
  CloseHandle(errors);
  // A few seconds of recording; a cold Wine takes its time to start.
  if (WaitForSingleObject(pi.hProcess, 120000) != WAIT_OBJECT_0) {
    TerminateProcess(pi.hProcess, 98);
    WaitForSingleObject(pi.hProcess, 10000);
  }
  GetExitCodeProcess(pi.hProcess, &run.code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  const std::vector<uint8_t> text = test::ReadAll(errorsPath);
  run.errors.assign(text.begin(), text.end());
  return run;
}

TEST(MicrophoneWin32Test, QuorvaneRecordWithSoundRecordsTheTonePlayedIntoTheDefaultSource) {
  if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "no private PulseAudio server (run under run-with-pulse.sh)";
  test::TempDir dir;
  const std::string stub = dir / "HeadFile.hdf";
  test::WriteAll(stub, test::FakePlayerStub());
  const std::string out = dir / "sound.exe";
  const RecorderRun run =
      RunRecorder(dir, L"--sound --fps 10 --depth 8 --no-clicks --seconds 6 --stub \"" + WideTextWin32::FromUtf8(stub) +
                           L"\" \"" + WideTextWin32::FromUtf8(out) + L"\"");
  ASSERT_EQ(run.code, 0u) << run.errors;
  // (A slow start may warn of silence; a device error is a failure.)
  EXPECT_EQ(run.errors.find("failed"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("no microphone"), std::string::npos) << run.errors;

  const RecordingReader reader = RecordingReader::Open(out, int64_t(test::FakePlayerStub().size()));
  ASSERT_TRUE(reader.Finished());
  EXPECT_EQ(reader.Header().HasSound, 1);
  for (const RecordingFrame& f : reader.Frames()) ASSERT_EQ(f.AudioSize % 65, 0) << "whole GSM 6.10 blocks";
  const AudioTimeline audio = AudioTimeline::FromRecording(reader);
  const int64_t soundMs = audio.SampleCount() * 1000 / AudioTimeline::SampleRate;
  const int64_t recordedMs = reader.Header().DurationMs;
  // Wine's capture takes a moment to start, and the buffer still filling at the stop is lost.
  EXPECT_GT(soundMs, recordedMs - 2000) << "recorded for " << recordedMs << " ms";
  EXPECT_LT(soundMs, recordedMs + 100) << "recorded for " << recordedMs << " ms";
  ASSERT_GE(audio.SampleCount(), AudioTimeline::SampleRate) << "too little sound to judge";

  // One second from the middle of the sound.
  std::vector<int16_t> second(AudioTimeline::SampleRate);
  ASSERT_EQ(audio.Read(audio.SampleCount() / 2 - AudioTimeline::SampleRate / 2, second.data(), second.size()),
            second.size());
  double energy = 0;
  for (int16_t s : second) energy += static_cast<double>(s) * s;
  EXPECT_GT(std::sqrt(energy / static_cast<double>(second.size())), 1000) << "the tone is too quiet";
  // Wine's clock and PulseAudio's resampling may shift the pitch by a few tenths of a per cent.
  EXPECT_NEAR(test::LoudestFrequency(second, AudioTimeline::SampleRate, 200, 1000), 440, 5);
}

// The device itself: whole blocks in recording order from its thread, a decodable tone, and
// silence once Stop has returned.
TEST(MicrophoneWin32Test, TheDevicePushesWholeBlocksOfTheToneAndNothingAfterStop) {
  if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "no private PulseAudio server (run under run-with-pulse.sh)";
  GsmCaptureDeviceWin32 device;
  std::mutex mutex;
  std::vector<uint8_t> blocks;
  std::vector<size_t> pushes;
  std::vector<std::string> failures;
  GsmCaptureDevice::Handlers handlers;
  handlers.Blocks = [&](const uint8_t* data, size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex);
    blocks.insert(blocks.end(), data, data + bytes);
    pushes.push_back(bytes);
  };
  handlers.Failed = [&](const std::string& message) {
    std::lock_guard<std::mutex> lock(mutex);
    failures.push_back(message);
  };
  ASSERT_EQ(device.Start(std::move(handlers)), "");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (blocks.size() >= 25 * 65 || !failures.empty()) break;  // a second of sound
    }
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "the device pushed " << blocks.size() << " bytes";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  device.Stop();
  size_t pushed = 0;
  {
    std::lock_guard<std::mutex> lock(mutex);
    pushed = pushes.size();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(pushes.size(), pushed) << "blocks came after Stop";
  ASSERT_TRUE(failures.empty()) << failures.front();
  for (size_t bytes : pushes) EXPECT_EQ(bytes % 65, 0u) << "whole GSM 6.10 blocks only";
  AudioTimeline audio;
  audio.Append(blocks.data(), blocks.size());
  std::vector<int16_t> second(AudioTimeline::SampleRate);
  ASSERT_EQ(audio.Read(audio.SampleCount() - second.size(), second.data(), second.size()), second.size());
  EXPECT_NEAR(test::LoudestFrequency(second, AudioTimeline::SampleRate, 200, 1000), 440, 5);
}

// Run with PULSE_SERVER naming no server (Wine's drivers take it from the Linux environment it
// starts in, so CTest sets it).
TEST(MicrophoneWin32Test, WithoutASoundServerTheFailureIsReportedAndTheRecordingGoesOnSilent) {
  const char* server = std::getenv("PULSE_SERVER");
  if (!server || std::string(server).find("nonexistent") == std::string::npos)
    GTEST_SKIP() << "PULSE_SERVER names a server";
  test::TempDir dir;
  const std::string stub = dir / "HeadFile.hdf";
  test::WriteAll(stub, test::FakePlayerStub());
  const std::string out = dir / "silent.exe";
  const RecorderRun run =
      RunRecorder(dir, L"--sound --fps 10 --depth 8 --no-clicks --seconds 2 --stub \"" + WideTextWin32::FromUtf8(stub) +
                           L"\" \"" + WideTextWin32::FromUtf8(out) + L"\"");
  ASSERT_EQ(run.code, 0u) << run.errors;
  // One message, carrying the wave input's own text, and no second one for the silence.
  const std::string warning = "quorvane-record: warning: The microphone failed: cannot open the sound input: ";
  const size_t at = run.errors.find(warning);
  ASSERT_NE(at, std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("warning", at + warning.size()), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("..", at), std::string::npos) << run.errors;
  const RecordingReader reader = RecordingReader::Open(out, int64_t(test::FakePlayerStub().size()));
  EXPECT_TRUE(reader.Finished());
  EXPECT_EQ(reader.Header().HasSound, 1);
  EXPECT_GE(reader.Frames().size(), 6u);
  EXPECT_EQ(reader.TotalAudioBytes(), 0);
}

}  // namespace
}  // namespace quorvane
