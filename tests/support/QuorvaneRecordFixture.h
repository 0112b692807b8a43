#pragma once
// Base of the tests that run quorvane-record (QUORVANE_RECORD_PATH) as a user runs it: a stub of
// its own, the command line, and the recording read back as it grows.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "format/FrameCanvas.h"
#include "format/RecordingReader.h"
#include "support/ChildProcess.h"
#include "support/FakePlayerStub.h"
#include "support/TempDir.h"

#ifndef QUORVANE_RECORD_PATH
#error "QUORVANE_RECORD_PATH names the quorvane-record program"
#endif

namespace quorvane::test {

class QuorvaneRecordFixture : public ::testing::Test {
 protected:
  static constexpr int64_t StubLength = 3000;
  static constexpr std::chrono::seconds patience{60};  // for anything that should take a second or two
  static inline const std::string recordPath = QUORVANE_RECORD_PATH;

  void SetUp() override {
    stub_ = dir_ / "stub.bin";
    WriteAll(stub_, FakePlayerStub(StubLength));
    output_ = dir_ / "out.exe";
  }

  // quorvane-record with `options`, the stub and the output.
  std::vector<std::string> Command(std::vector<std::string> options) {
    std::vector<std::string> argv{recordPath};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("--stub");
    argv.push_back(stub_);
    argv.push_back(output_);
    return argv;
  }

  // The exit code, or minus the signal that ended the program; -1000 while it still runs.
  static int ExitCode(std::optional<int> status) {
    if (!status) return -1000;
    return WIFEXITED(*status) ? WEXITSTATUS(*status) : -WTERMSIG(*status);
  }

  // Frames in the file so far; 0 while it holds no recording yet.
  size_t Frames() {
    try {
      return RecordingReader::Open(output_, StubLength).Frames().size();
    } catch (const std::exception&) {
      return 0;
    }
  }
  bool WaitForFrames(size_t count, ChildProcess* recorder = nullptr) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (Frames() < count) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (recorder && recorder->Wait(std::chrono::milliseconds(0))) return false;  // it ended early
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  TempDir dir_;
  std::string stub_, output_;
};

// Every pixel of a 32-bit screen is blue, green, red, zero of `rgb`.
inline bool AllPixels(const FrameCanvas& canvas, uint32_t rgb) {
  for (int32_t y = 0; y < canvas.Height(); ++y) {
    const uint8_t* row = canvas.Row(y);
    for (int32_t x = 0; x < canvas.Width(); ++x) {
      const uint8_t* p = row + x * 4;
      if (p[0] != (rgb & 0xFF) || p[1] != ((rgb >> 8) & 0xFF) || p[2] != ((rgb >> 16) & 0xFF) || p[3] != 0)
        return false;
    }
  }
  return true;
}

}  // namespace quorvane::test
