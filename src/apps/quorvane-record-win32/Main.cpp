// quorvane-record.exe: records the Windows screen without the bar, for scripts and tests.
//
//   quorvane-record [--fps 1..20] [--depth 4|8|16|32] [--no-clicks] [--no-layered] [--sound]
//                   [--seconds N] [--stub PATH] OUTPUT
//
// Ctrl+C, Ctrl+Break and closing the console stop the recording and complete the file.
// Everything runs on one thread in its message loop: the frame timer, the mouse hook (which the
// system calls while the loop waits) and the stop request of the console handler.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/win32/ClickWatcherWin32.h"
#include "platform/win32/ScreenGrabberWin32.h"
#include "platform/win32/WideTextWin32.h"
#include "recorder/Recorder.h"
#include "recorder/RecorderListener.h"
#include "util/ReadoutText.h"
#include "util/SteadyTickClock.h"

using namespace quorvane;

namespace {

constexpr const char* Usage =
    "usage: quorvane-record [--fps 1..20] [--depth 4|8|16|32] [--no-clicks] [--no-layered] [--sound]\n"
    "                       [--seconds N] [--stub PATH] OUTPUT\n"
    "Records the primary screen into OUTPUT, a copy of the player stub (HeadFile.hdf in the\n"
    "current folder unless --stub names another) followed by the recording.\n"
    "Defaults: 6 fps, 8 bits, clicks marked, layered windows captured, no sound, until stopped.\n"
    "Ctrl+C stops and completes the file.\n";

// The console handler runs on a thread of its own: it only asks the loop to stop.
constexpr UINT StopMessage = WM_APP + 1;
DWORD loopThread = 0;

BOOL WINAPI OnConsoleEvent(DWORD) {
  PostThreadMessageW(loopThread, StopMessage, 0, 0);
  // Closing the console gives us a few seconds, which completing the file needs at most.
  Sleep(loopThread ? 3000 : 0);
  return TRUE;
}

struct Options {
  int fps = 6;
  int depth = 8;
  bool clicks = true;
  bool layered = true;
  bool sound = false;
  double seconds = 0;  // 0: until a signal stops it
  std::string stub = "HeadFile.hdf";
  std::string output;
};

struct UsageError {
  std::string message;
};

bool ParseInt(const std::string& text, int& value) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || v < -1000000 || v > 1000000) return false;
  value = static_cast<int>(v);
  return true;
}

Options ParseOptions(int argc, char** argv, bool& help) {
  Options o;
  bool haveOutput = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      if (haveOutput) throw UsageError{"more than one OUTPUT given"};
      if (arg.empty()) throw UsageError{"OUTPUT is empty"};
      o.output = arg;
      haveOutput = true;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::optional<std::string> inlineValue;
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
      inlineValue = arg.substr(eq + 1);
      arg.resize(eq);
    }
    auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= argc) throw UsageError{arg + " needs a value"};
      return argv[++i];
    };
    auto flag = [&](bool& target, bool set) {
      if (inlineValue) throw UsageError{arg + " takes no value"};
      target = set;
    };
    if (arg == "--help") {
      help = true;
    } else if (arg == "--fps") {
      const std::string v = value();
      if (!ParseInt(v, o.fps) || o.fps < 1 || o.fps > 20) throw UsageError{"--fps must be 1 to 20, not \"" + v + "\""};
    } else if (arg == "--depth") {
      const std::string v = value();
      if (!ParseInt(v, o.depth) || (o.depth != 4 && o.depth != 8 && o.depth != 16 && o.depth != 32))
        throw UsageError{"--depth must be 4, 8, 16 or 32, not \"" + v + "\""};
    } else if (arg == "--seconds") {
      const std::string v = value();
      char* end = nullptr;
      o.seconds = std::strtod(v.c_str(), &end);
      if (v.empty() || *end != '\0' || !(o.seconds > 0) || o.seconds > 1e7)
        throw UsageError{"--seconds must be a positive number, not \"" + v + "\""};
    } else if (arg == "--stub") {
      o.stub = value();
      if (o.stub.empty()) throw UsageError{"--stub needs a path"};
    } else if (arg == "--no-clicks") {
      flag(o.clicks, false);
    } else if (arg == "--no-layered") {
      flag(o.layered, false);
    } else if (arg == "--sound") {
      flag(o.sound, true);
    } else {
      throw UsageError{"unknown option " + arg};
    }
  }
  if (!help && !haveOutput) throw UsageError{"OUTPUT is missing"};
  return o;
}

// The readouts on the console, as the bar shows them.
class ConsoleListener final : public RecorderListener {
 public:
  explicit ConsoleListener(bool terminal) : terminal_(terminal) {}
  void OnStateChanged(RecorderState state) override {
    state_ = state;
    Show();
  }
  void OnFrameWritten(int64_t fileBytes, int32_t nominalMs) override {
    sizeText_ = SizeText(fileBytes);
    timeText_ = DurationText(nominalMs);
    Show();
  }
  void End() {
    if (terminal_ && shown_) std::fputs("\n", stdout);
    std::fflush(stdout);
    shown_ = false;
  }

 private:
  void Show() {
    if (!terminal_ || state_ == RecorderState::Idle) return;
    std::printf("\r%s  %s%s   ", sizeText_.c_str(), timeText_.c_str(),
                state_ == RecorderState::Paused ? "  (paused)" : "");
    std::fflush(stdout);
    shown_ = true;
  }
  bool terminal_;
  RecorderState state_ = RecorderState::Idle;
  std::string sizeText_ = "0KB", timeText_ = "00:00:00";
  bool shown_ = false;
};

int Record(const Options& options) {
  // Otherwise, on a screen scaled above 100 %, Windows hands us a scaled-down copy of the screen.
  SetProcessDPIAware();
  DWORD mode = 0;
  ConsoleListener listener(GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0);
  ScreenGrabberWin32 screen;
  ClickWatcherWin32 clicks;
  SteadyTickClock clock;
  Recorder recorder(screen, clock, listener, options.clicks ? &clicks : nullptr);

  RecorderSettings& settings = recorder.Settings();
  settings.BitsPerPixel = options.depth;
  settings.CaptureLayeredWindows = options.layered;
  settings.FrameIntervalMs = 1000 / options.fps;
  settings.MarkClicks = options.clicks;
  settings.RecordSound = false;
  settings.StubPath = options.stub;
  if (options.sound) std::fprintf(stderr, "quorvane-record: sound is not available yet; recording without it\n");

  // The message queue exists before the console handler may post to it.
  MSG msg;
  PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  loopThread = GetCurrentThreadId();
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);

  if (recorder.Start(options.output) == Recorder::StartResult::MissingStub) {
    std::fprintf(stderr, "quorvane-record: the player stub \"%s\" does not exist; nothing was recorded\n",
                 options.stub.c_str());
    return 1;
  }
  const UINT_PTR tick = SetTimer(nullptr, 0, static_cast<UINT>(settings.FrameIntervalMs), nullptr);
  const UINT_PTR deadline =
      options.seconds > 0 ? SetTimer(nullptr, 0, static_cast<UINT>(options.seconds * 1000.0 + 0.5), nullptr) : 0;

  int status = 0;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == StopMessage || (msg.message == WM_TIMER && deadline && msg.wParam == deadline)) break;
    if (msg.message == WM_TIMER && msg.wParam == tick) {
      try {
        recorder.Tick();
      } catch (const std::exception& e) {
        listener.End();
        std::fprintf(stderr, "quorvane-record: %s\n", e.what());  // the recorder stopped and completed its file
        status = 1;
        break;
      }
      continue;
    }
    DispatchMessageW(&msg);
  }
  KillTimer(nullptr, tick);
  if (deadline) KillTimer(nullptr, deadline);
  try {
    recorder.Stop();
  } catch (const std::exception& e) {
    listener.End();
    std::fprintf(stderr, "quorvane-record: %s\n", e.what());
    status = 1;
  }
  listener.End();
  loopThread = 0;
  return status;
}

}  // namespace

int wmain(int argc, wchar_t** wargv) {
  // The options as UTF-8, which the rest of the program speaks.
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(WideTextWin32::ToUtf8(wargv[i]));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  Options options;
  bool help = false;
  try {
    options = ParseOptions(argc, argv.data(), help);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "quorvane-record: %s\n%s", e.message.c_str(), Usage);
    return 2;
  }
  if (help) {
    std::fputs(Usage, stdout);
    return 0;
  }
  try {
    return Record(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvane-record: %s\n", e.what());
    return 1;
  }
}
