// HeadFile.hdf for Windows: the program at the head of every recording made for Windows. Run as
// a recording (SCR_....exe) it finds the data behind its own PE image and plays it; run bare it
// plays or reports on the file it is given. (No std::filesystem here: it alone would add a tenth
// to the size every recording carries.)
#include <windows.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "format/RecordingFormatError.h"
#include "format/StubLocator.h"
#include "platform/win32/PlayerWindowWin32.h"
#include "platform/win32/ProgramPathWin32.h"
#include "platform/win32/WideTextWin32.h"
#include "player/AudioTimeline.h"
#include "player/InfoReport.h"
#include "player/PlaybackController.h"
#include "player/PlaybackMemory.h"
#include "player/PlayerCommand.h"
#include "util/AvailableMemory.h"

using namespace quorvane;

// The runtime's own terminate handler prints the exception's demangled type, which brings the
// whole demangler (45 KB) into every recording; every exception is caught below anyway.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

// Recorders take only a stub that carries this mark (format/PlayerStubCheck); it has to stay in
// the program's data, stripped or not.
[[gnu::used]] extern const char kQuorvanePlayerStubMark[] = "QUORVANE-PLAYER-STUB/1";

namespace {

struct Self {
  std::string path;
  int64_t stubLength = -1;
  bool carriesRecording = false;
};

Self FindSelf() {
  Self self;
  const std::wstring path = ProgramPathWin32::Get();
  if (path.empty()) return self;
  self.path = WideTextWin32::ToUtf8(path);
  try {
    self.stubLength = StubLocator::Length(self.path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
      const int64_t size = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      self.carriesRecording = size > self.stubLength;
    }
  } catch (const RecordingFormatError&) {
  }
  return self;
}

// A program of the window subsystem has a stderr only when its starter gave it one; a user who
// double-clicked a recording sees a message box instead.
void Report(const std::string& text) {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err != nullptr && err != INVALID_HANDLE_VALUE && GetFileType(err) != FILE_TYPE_UNKNOWN) {
    std::fputs((text + "\n").c_str(), stderr);
    std::fflush(stderr);
    return;
  }
  MessageBoxW(nullptr, WideTextWin32::FromUtf8(text).c_str(), L"Quorvane", MB_OK | MB_ICONERROR);
}

// cmd.exe gives a program of the window subsystem no stdout or stderr, and does not show what
// goes nowhere: when the starter has a console, the missing ones are written to it.
void UseStartersConsole() {
  auto missing = [](DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h == nullptr || h == INVALID_HANDLE_VALUE || GetFileType(h) == FILE_TYPE_UNKNOWN;
  };
  const bool noOut = missing(STD_OUTPUT_HANDLE), noErr = missing(STD_ERROR_HANDLE);
  if ((!noOut && !noErr) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  const auto reopen = [](FILE* stream, DWORD which) {
    if (std::freopen("CONOUT$", "w", stream))
      SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
  };
  if (noOut) reopen(stdout, STD_OUTPUT_HANDLE);
  if (noErr) reopen(stderr, STD_ERROR_HANDLE);
}

std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide && i < count; ++i) args.push_back(WideTextWin32::ToUtf8(wide[i]));
  if (wide) LocalFree(wide);
  return args;
}

int Play(const PlayerCommand& cmd, const RecordingReader& reader, const std::string& name) {
  // The window holds the rebuilt screen and a copy with the pointer marks, both in words.
  if (const std::string shortfall = PlaybackMemory::Shortfall(reader, 2, AvailableMemory::Bytes());
      !shortfall.empty()) {
    Report("quorvane-play: " + reader.Path() + ": " + shortfall);
    return 1;
  }
  const AudioTimeline audio = AudioTimeline::FromRecording(reader);
  const RecordingHeader& h = reader.Header();
  PlaybackController clock(
      PlaybackSchedule::For(reader.Frames().size(), reader.Finished(), h.FrameCount, h.DurationMs, audio.DurationMs()));
  clock.Start(0, cmd.startMs, cmd.paused);
  if (reader.Truncated() || reader.Damaged())
    std::fprintf(stderr, "quorvane-play: %s: %s; playing the %zu complete frames\n", reader.Path().c_str(),
                 reader.Note().c_str(), reader.Frames().size());
  PlayerWindowWin32 window(reader, audio, clock, name);
  return window.Run();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The linker drops sections nothing refers to; this reference keeps the mark's.
  asm volatile("" : : "r"(kQuorvanePlayerStubMark));
  // Pixels 1:1 on a screen scaled above 100 % (rather than the recording blown up and blurred)
  // come from the manifest's per-monitor DPI awareness.
  UseStartersConsole();
  const Self self = FindSelf();
  const PlayerCommand cmd = PlayerCommand::Parse(Arguments(), self.carriesRecording);
  switch (cmd.mode) {
    case PlayerCommand::Mode::Help: std::fputs(PlayerCommand::UsageText(), stdout); return 0;
    case PlayerCommand::Mode::Usage:
      Report((cmd.error.empty() ? std::string() : "quorvane-play: " + cmd.error + "\n") + PlayerCommand::UsageText());
      return 2;
    case PlayerCommand::Mode::Png:
      Report("quorvane-play: this player writes no PNG pictures; quorvane-play or quorvane-export on Linux does");
      return 2;
    default: break;
  }
  const std::string shown = cmd.file.empty() ? self.path : cmd.file;
  try {
    const RecordingReader reader =
        cmd.file.empty() ? RecordingReader::Open(self.path, self.stubLength) : RecordingReader::Open(cmd.file);
    if (cmd.mode == PlayerCommand::Mode::Info) {
      std::string text;
      const bool whole = InfoReport::Print(reader, text);
      std::fputs(text.c_str(), stdout);
      return whole ? 0 : 1;
    }
    return Play(cmd, reader, shown.substr(shown.find_last_of("\\/") + 1));
  } catch (const std::exception& e) {
    Report("quorvane-play: " + shown + ": " + e.what());
    return 1;
  }
}
