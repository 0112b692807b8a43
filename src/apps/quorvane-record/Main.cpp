// quorvane-record: records the screen without the bar (the X server's, or a Wayland session's
// through the screen cast portal), for scripts, benchmarks and tests.
//
//   quorvane-record [--fps 1..20] [--depth 4|8|16|32] [--no-clicks] [--no-layered] [--sound]
//                   [--seconds N] [--stats] [--stub PATH] [--backend x11|portal]
//                   [--area X,Y,W,H | --monitor NAME|N | --window ID | --select] OUTPUT
//   quorvane-record --list-monitors
//
// SIGINT, SIGTERM and SIGHUP (the terminal closed) stop the recording and complete the file;
// SIGUSR1 pauses, SIGUSR2 resumes.
// Everything runs on one thread, in a PollLoop: the recorder's timer, the click watcher's X
// connection, the signals and the microphone's buffers.
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/CaptureBackendChoice.h"
#include "app/OptionsFile.h"
#include "app/PlayerStubSearch.h"
#include "app/RecordCommandLine.h"
#include "app/TickTimes.h"
#include "platform/posix/PollLoop.h"
#include "platform/pulse/MicSourcePulse.h"
#include "platform/session/SessionBackends.h"
#include "platform/x11/DesktopWindowsX11.h"
#include "recorder/Recorder.h"
#include "recorder/RecorderListener.h"
#include "ui/qt/AreaChooserQt.h"
#include "util/ReadoutText.h"
#include "util/SteadyTickClock.h"

using namespace quorvane;

namespace {

constexpr const char* Usage =
    "usage: quorvane-record [--fps 1..20] [--depth 4|8|16|32] [--no-clicks] [--no-layered] [--sound]\n"
    "                       [--seconds N] [--stats] [--stub PATH] [--backend x11|portal]\n"
    "                       [--area X,Y,W,H | --monitor NAME|N | --window ID | --select] OUTPUT\n"
    "       quorvane-record --list-monitors\n"
    "Records the screen of $DISPLAY into OUTPUT, a copy of the player stub followed by the\n"
    "recording. The primary monitor is recorded unless one of these chooses otherwise:\n"
    "  --area X,Y,W,H   a rectangle in screen coordinates, at least 16x16, on the screen\n"
    "  --monitor NAME|N a monitor by output name (DP-1) or number, as --list-monitors shows them\n"
    "  --monitor all    every monitor: the bounding box of them all\n"
    "  --window ID      a window (decimal or 0x hex id, as xwininfo gives it), followed as it\n"
    "                   moves at its starting size; the recording ends when it closes\n"
    "  --select         draw the area, or pick a window, on the screen first\n"
    "  --list-monitors  prints one line a monitor: number, name, WxH+X+Y, \"primary\"\n"
    "Any width and height may be recorded; quorvane-export to yuv420p drops an odd last column or row.\n"
    "The stub is --stub PATH, else HeadFile.hdf beside this program, in ../lib/quorvane/\n"
    "from this program's directory, or in the current directory; a stub others may write is refused.\n"
    "Defaults: 6 fps, 8 bits, clicks marked, layered windows captured, no sound, until stopped.\n"
    "SIGINT/SIGTERM/SIGHUP stop and complete the file, SIGUSR1 pauses, SIGUSR2 resumes.\n"
    "--stats tells at the end the ticks skipped, the first tick and the longest after it.\n"
    "--backend portal records a Wayland session through the screen cast portal and PipeWire (the\n"
    "default there, when built with it); clicks cannot be observed then. The options file\n"
    "$XDG_CONFIG_HOME/quorvane/quorvane-record.ini (or one beside this program) may choose the\n"
    "backend in its section [Capture] (Backend=x11|portal) and keeps the portal's restore token\n"
    "there, so that its dialog is not asked again.\n";

struct UsageError {
  std::string message;
};

struct Options {
  RecordCommandLine line;
  std::optional<CaptureBackendChoice::Backend> backend;  // the command line's, if any
  std::string stub;                                      // the player stub, given or found
  std::string optionsPath;                               // the options file: the backend and the portal's restore token
};

// The options file and the stub, which the command line may leave open.
Options Resolve(const RecordCommandLine& line) {
  Options o{line, std::nullopt, "", ""};
  if (line.ScreenBackend() == RecordCommandLine::Backend::X11) o.backend = CaptureBackendChoice::Backend::X11;
  if (line.ScreenBackend() == RecordCommandLine::Backend::Portal) o.backend = CaptureBackendChoice::Backend::Portal;
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::string programPath = ec ? std::string() : program.string();
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const bool besideExists =
      !programPath.empty() && std::filesystem::exists(OptionsFile::PathBesideExecutable(programPath), ec);
  o.optionsPath = OptionsFile::ChoosePath(programPath, besideExists, xdg ? xdg : "", home ? home : "");
  o.stub = line.StubPath();
  if (o.stub.empty()) o.stub = PlayerStubSearch::Find(programPath, "");
  return o;
}

void Say(const std::string& line) { std::fprintf(stderr, "quorvane-record: %s\n", line.c_str()); }

// The screen and click sources the session offers, as the command line and the options file choose.
SessionBackends OpenBackends(const Options& options, bool clicks) {
  SessionBackends::Request request;
  request.commandLine = options.backend;
  request.optionsPath = options.optionsPath;
  request.clicks = clicks;
  request.say = Say;
  return SessionBackends::Open(std::move(request));
}

// What the program does around the recorder: the frame timer lives in the loop, the readouts on
// the terminal.
class TerminalListener final : public RecorderListener {
 public:
  TerminalListener(PollLoop& loop, bool terminal) : loop_(loop), terminal_(terminal) {}

  void Attach(Recorder& recorder, std::function<void()> onTick, std::function<void()> onWindowClosed) {
    recorder_ = &recorder;
    onTick_ = std::move(onTick);
    onWindowClosed_ = std::move(onWindowClosed);
  }

  void OnStateChanged(RecorderState state) override {
    const bool running = state != RecorderState::Idle;
    if (running && timer_ == 0) {
      timer_ = loop_.StartTimer(recorder_->Settings().FrameIntervalMs, onTick_);
    } else if (!running && timer_ != 0) {
      loop_.StopTimer(timer_);
      timer_ = 0;
    }
    state_ = state;
    ShowReadouts();
  }

  void OnFrameWritten(int64_t fileBytes, int32_t nominalMs) override {
    sizeText_ = SizeText(fileBytes);
    timeText_ = DurationText(nominalMs);
    ShowReadouts();
  }

  void OnSoundProblem(const std::string& message) override { Warn(message); }
  void OnScreenProblem(const std::string& message) override { Warn(message); }

  void OnRecordedWindowClosed() override {
    EndReadouts();
    const uint64_t window = recorder_->Settings().Area.Window;
    std::fprintf(stderr, "quorvane-record: the window 0x%llx has closed; the recording is complete\n",
                 static_cast<unsigned long long>(window));
    if (onWindowClosed_) onWindowClosed_();
  }

  std::unique_ptr<Microphone> CreateMicrophone() override { return CreateMicSourcePulse(loop_); }

  // Ends the line of readouts so that later messages start on a line of their own.
  void EndReadouts() {
    if (terminal_ && shown_) std::fputs("\n", stdout);
    std::fflush(stdout);
    shown_ = false;
  }

 private:
  void Warn(const std::string& message) {
    EndReadouts();
    std::fprintf(stderr, "quorvane-record: warning: %s\n", message.c_str());
  }

  void ShowReadouts() {
    if (!terminal_ || state_ == RecorderState::Idle) return;
    const char* paused = state_ == RecorderState::Paused ? "  (paused)" : "";
    std::printf("\r\033[K%s  %s%s", sizeText_.c_str(), timeText_.c_str(), paused);
    std::fflush(stdout);
    shown_ = true;
  }

  PollLoop& loop_;
  bool terminal_;
  Recorder* recorder_ = nullptr;
  std::function<void()> onTick_;
  std::function<void()> onWindowClosed_;
  PollLoop::TimerId timer_ = 0;
  RecorderState state_ = RecorderState::Idle;
  std::string sizeText_ = "0KB", timeText_ = "00:00:00";
  bool shown_ = false;
};

// --select: the overlay on which the user draws the area or picks a window. Qt starts for this
// alone, so that every other option runs without a toolkit. On a screen cast the overlay shows the
// stream's picture and an area is cut from it: the portal's picker has chosen the monitor or
// window, so no windows are offered.
CaptureArea SelectArea(SessionBackends& backends, const char* programName) {
  int argc = 1;
  char* argv[] = {const_cast<char*>(programName), nullptr};
  QApplication app(argc, argv);
  AreaChooserQt::WindowLister windows;
  if (backends.Chosen() == CaptureBackendChoice::Backend::X11)
    windows = [] { return DesktopWindowsX11::List(nullptr); };
  AreaChooserQt chooser(backends.Screen(), std::move(windows));
  const std::optional<CaptureArea> chosen = chooser.Choose(Rect{});
  if (!chosen) throw std::runtime_error("the choice was cancelled; nothing was recorded");
  if (chosen->What == CaptureArea::Kind::Window) {
    std::fprintf(stderr, "quorvane-record: recording the window 0x%llx\n",
                 static_cast<unsigned long long>(chosen->Window));
  } else {
    std::fprintf(stderr, "quorvane-record: recording %dx%d+%d+%d\n", chosen->Area.Width, chosen->Area.Height,
                 chosen->Area.Left, chosen->Area.Top);
  }
  return *chosen;
}

// --list-monitors: one line a monitor, as --monitor names and numbers them.
int ListMonitors(const Options& options) {
  SessionBackends backends = OpenBackends(options, false);
  ScreenSource& screen = backends.Screen();
  const Rect primary = screen.Open();
  std::fputs(RecordCommandLine::MonitorList(screen.Monitors(), primary).c_str(), stdout);
  return 0;
}

int Record(const Options& options) {
  // Every tick sets up and tears down a zlib stream of a few hundred KB. Keep freed memory in the
  // heap instead of handing it back and faulting fresh zeroed pages in again on the next tick.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  // A file-size limit must fail the write, not kill us before the file is completed.
  std::signal(SIGXFSZ, SIG_IGN);
  PollLoop loop;
  TerminalListener listener(loop, isatty(STDOUT_FILENO) == 1);
  SessionBackends backends = OpenBackends(options, options.line.MarkClicks());
  ClickSource* clicks = backends.Clicks();
  SteadyTickClock clock;
  Recorder recorder(backends.Screen(), clock, listener, clicks);

  int status = 0;
  auto fail = [&](const std::string& what) {
    listener.EndReadouts();
    std::fprintf(stderr, "quorvane-record: %s\n", what.c_str());
    status = 1;
    loop.Quit();
  };
  auto stop = [&] {
    try {
      recorder.Stop();
    } catch (const std::exception& e) {
      fail(e.what());
      return;
    }
    loop.Quit();
  };

  // The recorded time (pauses excluded) after which --seconds ends the recording.
  PollLoop::TimerId deadline = 0;
  auto armDeadline = [&] {
    if (options.line.Seconds() <= 0 || !recorder.IsRecording() || recorder.IsPaused()) return;
    const double left = options.line.Seconds() * 1000.0 - recorder.RecordedMs();
    deadline = loop.StartTimer(left < 1 ? 1 : static_cast<int32_t>(left + 0.5), stop, false);
  };

  // How long the event loop was held by each tick: how long a command or a signal may wait.
  TickTimes tickTimes;
  listener.Attach(
      recorder,
      [&] {
        try {
          tickTimes.Time([&] { recorder.Tick(); });
        } catch (const std::exception& e) {
          fail(e.what());  // the recorder has stopped and completed its file
        }
      },
      [&] { loop.Quit(); });

  if (backends.ClickEvents()) {
    loop.WatchReadable(backends.ClickEvents()->fileDescriptor, [&, events = *backends.ClickEvents()] {
      try {
        events.process();
      } catch (const std::exception& e) {
        loop.Unwatch(events.fileDescriptor);
        std::string what = e.what();
        try {
          recorder.Stop();
        } catch (const std::exception& stopError) {
          what += std::string("; ") + stopError.what();
        }
        fail("the recording stopped: " + what);
      }
    });
  }
  loop.WatchSignal(SIGINT, stop);
  loop.WatchSignal(SIGTERM, stop);
  loop.WatchSignal(SIGHUP, stop);  // the terminal closed: the file is completed as at SIGTERM
  loop.WatchSignal(SIGUSR1, [&] {
    recorder.Pause();
    loop.StopTimer(deadline);
  });
  loop.WatchSignal(SIGUSR2, [&] {
    if (!recorder.IsPaused()) return;
    recorder.Resume();
    armDeadline();
  });

  RecorderSettings& settings = recorder.Settings();
  settings.BitsPerPixel = options.line.BitsPerPixel();
  settings.CaptureLayeredWindows = options.line.CaptureLayeredWindows();
  settings.FrameIntervalMs = 1000 / options.line.FramesPerSecond();
  settings.MarkClicks = options.line.MarkClicks() && backends.Chosen() != CaptureBackendChoice::Backend::Portal;
  settings.RecordSound = options.line.RecordSound();
  settings.StubPath = options.stub;
  settings.Area = options.line.SelectArea() ? SelectArea(backends, "quorvane-record")
                                            : backends.AreaToRecord(options.line.Area(), Say);

  if (recorder.Start(options.line.Output()) == Recorder::StartResult::MissingStub) {
    std::fprintf(stderr, "quorvane-record: the player stub \"%s\" does not exist; nothing was recorded\n",
                 options.stub.c_str());
    return 1;
  }
  if (const std::optional<bool> damage = backends.DamageSeen())
    std::fprintf(stderr, "quorvane-record: %s\n",
                 *damage ? "the screen cast reports damage: only rows that changed are compared again"
                         : "the screen cast reports no damage (so far): every sampled row is compared");
  if (options.line.RecordSound() && !recorder.Settings().RecordSound)
    std::fprintf(stderr, "quorvane-record: no microphone could be opened; recording without sound\n");
  armDeadline();

  loop.Run();
  if (recorder.IsRecording()) stop();
  listener.EndReadouts();
  std::fputs(tickTimes.Report(recorder.SkippedTicks(), options.line.PrintStats()).c_str(), stderr);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const RecordCommandLine line = RecordCommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc), true);
  if (line.GetMode() == RecordCommandLine::Mode::Help) {
    std::fputs(Usage, stdout);
    return 0;
  }
  Options options;
  try {
    if (line.GetMode() == RecordCommandLine::Mode::Invalid) throw UsageError{line.Error()};
    options = Resolve(line);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "quorvane-record: %s\n%s", e.message.c_str(), Usage);
    return 2;
  }
  try {
    if (line.GetMode() == RecordCommandLine::Mode::ListMonitors) return ListMonitors(options);
    if (const std::string problem = PlayerStubSearch::Problem(options.stub); !problem.empty())
      throw std::runtime_error(problem + "; nothing was recorded");
    return Record(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvane-record: %s\n", e.what());
    return 1;
  }
}
