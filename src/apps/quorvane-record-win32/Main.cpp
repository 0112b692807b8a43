// quorvane-record.exe: records the Windows screen without the bar, for scripts and tests.
//
//   quorvane-record [--fps 1..20] [--depth 4|8|16|32] [--no-clicks] [--no-layered] [--sound]
//                   [--seconds N] [--stats] [--stub PATH]
//                   [--area X,Y,W,H | --monitor NAME|N | --window ID | --select] OUTPUT
//   quorvane-record --list-monitors
//
// Ctrl+C, Ctrl+Break, closing the console and the end of the session stop the recording and
// complete the file.
// Everything runs on one thread in its message loop: the frame timer, the presses the mouse hook
// (on a thread of its own) posts, the microphone's buffers and the stop request of the console
// handler.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "app/PlayerStubSearch.h"
#include "app/RecordCommandLine.h"
#include "app/TickTimes.h"
#include "platform/win32/ClickWatcherWin32.h"
#include "platform/win32/MicSourceWin32.h"
#include "platform/win32/ProgramPathWin32.h"
#include "platform/win32/ScreenGrabberWin32.h"
#include "platform/win32/UiDispatcherWin32.h"
#include "platform/win32/WideTextWin32.h"
#include "recorder/Recorder.h"
#include "recorder/RecorderListener.h"
#include "ui/win32/AreaChooserWin32.h"
#include "util/ReadoutText.h"
#include "util/SteadyTickClock.h"

using namespace quorvane;

namespace {

constexpr const char* Usage =
    "usage: quorvane-record [--fps 1..20] [--depth 4|8|16|32] [--no-clicks] [--no-layered] [--sound]\n"
    "                       [--seconds N] [--stats] [--stub PATH]\n"
    "                       [--area X,Y,W,H | --monitor NAME|N | --window ID | --select] OUTPUT\n"
    "       quorvane-record --list-monitors\n"
    "Records the screen into OUTPUT, a copy of the player stub (HeadFile.hdf beside this program,\n"
    "else in the current folder, unless --stub names another) followed by the recording.\n"
    "The primary monitor is recorded unless one of these chooses otherwise:\n"
    "  --area X,Y,W,H   a rectangle in screen coordinates, at least 16x16, on the screen\n"
    "  --monitor NAME|N a monitor by name (\\\\.\\DISPLAY2) or number, as --list-monitors shows them\n"
    "  --monitor all    every monitor: the whole virtual screen\n"
    "  --window ID      a window (its HWND, decimal or 0x hex), followed as it moves at its\n"
    "                   starting size; the recording ends when it closes\n"
    "  --select         draw the area, or pick a window, on the screen first\n"
    "  --list-monitors  prints one line a monitor: number, name, WxH+X+Y, \"primary\"\n"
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

// Sign-out and shutdown: a console program is told of them through its console handler only when
// it is a service, and message-only windows receive no WM_ENDSESSION, so a hidden top-level window
// listens. The process may be ended as soon as WM_ENDSESSION returns: the file is completed first.
constexpr wchar_t SessionWindowClass[] = L"QuorvaneRecordSession";

LRESULT CALLBACK SessionWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_QUERYENDSESSION) return TRUE;
  if (message == WM_ENDSESSION) {
    auto* complete = reinterpret_cast<std::function<void()>*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (wParam && complete) (*complete)();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

struct WindowDeleter {
  void operator()(HWND window) const { DestroyWindow(window); }
};
using WindowHandle = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>;

// `complete` outlives the window.
WindowHandle MakeSessionWindow(std::function<void()>* complete) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = SessionWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = SessionWindowClass;
  RegisterClassW(&wc);
  WindowHandle window(CreateWindowExW(WS_EX_TOOLWINDOW, SessionWindowClass, L"quorvane-record", WS_POPUP, 0, 0, 0, 0,
                                      nullptr, nullptr, wc.hInstance, nullptr));
  if (!window)
    throw std::runtime_error("cannot make the session's window: " + WideTextWin32::SystemMessage(GetLastError()));
  SetWindowLongPtrW(window.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(complete));
  return window;
}

// The readouts on the console, as the bar shows them, and the microphone, whose buffers the
// message loop receives through `ui`.
class ConsoleListener final : public RecorderListener {
 public:
  ConsoleListener(bool terminal, UiDispatcher& ui) : terminal_(terminal), ui_(ui) {}
  void OnStateChanged(RecorderState state) override {
    state_ = state;
    Show();
  }
  void OnFrameWritten(int64_t fileBytes, int32_t nominalMs) override {
    sizeText_ = SizeText(fileBytes);
    timeText_ = DurationText(nominalMs);
    Show();
  }
  void OnSoundProblem(const std::string& message) override { Warn(message); }
  void OnScreenProblem(const std::string& message) override { Warn(message); }
  void OnRecordedWindowClosed() override {
    End();
    std::fprintf(stderr, "quorvane-record: the window 0x%llx has closed; the recording is complete\n",
                 static_cast<unsigned long long>(window_));
    PostThreadMessageW(loopThread, StopMessage, 0, 0);
  }
  void Follow(uint64_t window) { window_ = window; }
  std::unique_ptr<Microphone> CreateMicrophone() override { return CreateMicSourceWin32(ui_); }
  void End() {
    if (terminal_ && shown_) std::fputs("\n", stdout);
    std::fflush(stdout);
    shown_ = false;
  }

 private:
  void Warn(const std::string& message) {
    End();
    std::fprintf(stderr, "quorvane-record: warning: %s\n", message.c_str());
  }

  void Show() {
    if (!terminal_ || state_ == RecorderState::Idle) return;
    std::printf("\r%s  %s%s   ", sizeText_.c_str(), timeText_.c_str(),
                state_ == RecorderState::Paused ? "  (paused)" : "");
    std::fflush(stdout);
    shown_ = true;
  }
  bool terminal_;
  UiDispatcher& ui_;
  uint64_t window_ = 0;
  RecorderState state_ = RecorderState::Idle;
  std::string sizeText_ = "0KB", timeText_ = "00:00:00";
  bool shown_ = false;
};

// --list-monitors: one line a monitor, as --monitor names and numbers them.
int ListMonitors() {
  ScreenGrabberWin32 screen;
  const Rect primary = screen.Open();
  std::fputs(RecordCommandLine::MonitorList(screen.Monitors(), primary).c_str(), stdout);
  return 0;
}

int Record(const RecordCommandLine& options) {
  const std::string stub = options.StubPath().empty()
                               ? PlayerStubSearch::Find(WideTextWin32::ToUtf8(ProgramPathWin32::Get()), "")
                               : options.StubPath();
  if (const std::string problem = PlayerStubSearch::Problem(stub); !problem.empty()) {
    std::fprintf(stderr, "quorvane-record: %s; nothing was recorded\n", problem.c_str());
    return 1;
  }
  DWORD mode = 0;
  UiDispatcherWin32 ui;
  ConsoleListener listener(GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0, ui);
  ScreenGrabberWin32 screen;
  ClickWatcherWin32 clicks;
  SteadyTickClock clock;
  Recorder recorder(screen, clock, listener, options.MarkClicks() ? &clicks : nullptr);

  RecorderSettings& settings = recorder.Settings();
  settings.BitsPerPixel = options.BitsPerPixel();
  settings.CaptureLayeredWindows = options.CaptureLayeredWindows();
  settings.FrameIntervalMs = 1000 / options.FramesPerSecond();
  settings.MarkClicks = options.MarkClicks();
  settings.RecordSound = options.RecordSound();
  settings.StubPath = stub;
  if (options.SelectArea()) {
    std::optional<CaptureArea> chosen = AreaChooserWin32(screen).Choose(Rect{});
    if (!chosen) {
      std::fprintf(stderr, "quorvane-record: no area was chosen; nothing was recorded\n");
      return 1;
    }
    settings.Area = *chosen;
  } else {
    settings.Area = options.Area();
  }
  listener.Follow(settings.Area.What == CaptureArea::Kind::Window ? settings.Area.Window : 0);

  // The message queue exists before the console handler may post to it.
  MSG msg;
  PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  loopThread = GetCurrentThreadId();
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);

  if (recorder.Start(options.Output()) == Recorder::StartResult::MissingStub) {
    std::fprintf(stderr, "quorvane-record: the player stub \"%s\" does not exist; nothing was recorded\n",
                 stub.c_str());
    return 1;
  }
  if (options.RecordSound() && !recorder.Settings().RecordSound)
    std::fprintf(stderr, "quorvane-record: no microphone could be opened; recording without sound\n");
  const UINT_PTR tick = SetTimer(nullptr, 0, static_cast<UINT>(settings.FrameIntervalMs), nullptr);
  const UINT_PTR deadline =
      options.Seconds() > 0 ? SetTimer(nullptr, 0, static_cast<UINT>(options.Seconds() * 1000.0 + 0.5), nullptr) : 0;

  int status = 0;
  bool stopped = false;
  std::function<void()> complete = [&] {
    if (stopped) return;
    stopped = true;
    try {
      recorder.Stop();
    } catch (const std::exception& e) {
      listener.End();
      std::fprintf(stderr, "quorvane-record: %s\n", e.what());
      status = 1;
    }
    listener.End();
    PostThreadMessageW(loopThread, StopMessage, 0, 0);
  };
  const WindowHandle sessionWindow = MakeSessionWindow(&complete);

  // How long the message loop was held by each tick: how long the mouse hook may wait.
  TickTimes tickTimes;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == StopMessage || (msg.message == WM_TIMER && deadline && msg.wParam == deadline)) break;
    if (msg.message == WM_TIMER && msg.wParam == tick) {
      try {
        tickTimes.Time([&] { recorder.Tick(); });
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
  complete();
  loopThread = 0;
  std::fputs(tickTimes.Report(recorder.SkippedTicks(), options.PrintStats()).c_str(), stderr);
  return status;
}

}  // namespace

int Main(int argc, wchar_t** wargv) {
  // The options as UTF-8, which the rest of the program speaks.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(WideTextWin32::ToUtf8(wargv[i]));
  const RecordCommandLine options = RecordCommandLine::Parse(args, false);
  if (options.GetMode() == RecordCommandLine::Mode::Invalid) {
    std::fprintf(stderr, "quorvane-record: %s\n%s", options.Error().c_str(), Usage);
    return 2;
  }
  if (options.GetMode() == RecordCommandLine::Mode::Help) {
    std::fputs(Usage, stdout);
    return 0;
  }
  try {
    if (options.GetMode() == RecordCommandLine::Mode::ListMonitors) return ListMonitors();
    return Record(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvane-record: %s\n", e.what());
    return 1;
  }
}

int wmain(int argc, wchar_t** wargv) {
  // The messages are UTF-8 (paths in any script); the console's own code page comes back after.
  const UINT consoleCodePage = GetConsoleOutputCP();
  SetConsoleOutputCP(CP_UTF8);
  const int status = Main(argc, wargv);
  if (consoleCodePage) SetConsoleOutputCP(consoleCodePage);
  return status;
}
