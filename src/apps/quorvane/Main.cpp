// The program users start: the bar on the desktop, recording through X11 (or, on a Wayland
// session, the screen cast portal and PipeWire) and PulseAudio.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QMessageBox>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/BarCommandLine.h"
#include "app/BarController.h"
#include "app/CaptureBackendChoice.h"
#include "app/OptionsFile.h"
#include "app/PlayerStubSearch.h"
#include "app/UserVideosFolder.h"
#include "ui/qt/AreaChooserQt.h"
#include "ui/qt/BarWindowQt.h"
#include "ui/qt/TerminationSignalsQt.h"
#include "ui/qt/UiDispatcherQt.h"
#include "util/SteadyTickClock.h"

#include "platform/posix/CommandSocketClient.h"
#include "platform/posix/CommandSocketServer.h"
#include "platform/pulse/MicSourcePulse.h"
#include "platform/session/SessionBackends.h"
#include "platform/x11/DesktopWindowsX11.h"

using namespace quorvane;

namespace {

// The user's configuration folder, unless a portable copy keeps its options beside itself.
std::string OptionsPath(const QString& executablePath) {
  const bool besideExists =
      QFileInfo::exists(QString::fromStdString(OptionsFile::PathBesideExecutable(executablePath.toStdString())));
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  return OptionsFile::ChoosePath(executablePath.toStdString(), besideExists, xdg ? xdg : "",
                                 QDir::homePath().toStdString());
}

// --help and --command are answered before the toolkit starts, so that they need no display.
// Nothing: the bar is to run.
std::optional<int> AnswerWithoutTheBar(const BarCommandLine& commandLine) {
  switch (commandLine.GetMode()) {
    case BarCommandLine::Mode::Invalid: std::fprintf(stderr, "quorvane: %s\n", commandLine.Error().c_str()); return 2;
    case BarCommandLine::Mode::SendCommand:
      try {
        const std::string answer =
            CommandSocketClient::Send(CommandSocketServer::DefaultPath(), RemoteCommandWord(commandLine.Command()));
        if (answer == "ok") return 0;
        std::fprintf(stderr, "quorvane: the bar refused the command (%s)\n", answer.c_str());
      } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvane: %s\n", e.what());
      }
      return 1;
    case BarCommandLine::Mode::Help:
      std::fputs(
          "usage: quorvane [--backend x11|portal] [--command start|pause|resume|stop]\n"
          "Shows the recording bar: Start records the screen into a self-playing file, Pause and\n"
          "Stop control it. The player stub HeadFile.hdf is looked for beside this program, then\n"
          "in ../lib/quorvane/ from it, then in the current directory.\n"
          "--backend portal records a Wayland session through the screen cast portal and PipeWire\n"
          "(the default there), x11 the X server's screen; the options file's [Capture] Backend\n"
          "key chooses too. The portal's restore token is kept in that section.\n"
          "--command WORD tells the running bar of this user to start (the settings dialog when\n"
          "idle), pause, resume or stop, with the prompts of the hot keys; for keys bound in the\n"
          "desktop. It ends with status 1 when no bar runs.\n",
          stdout);
      return 0;
    case BarCommandLine::Mode::RunBar: break;
  }
  return std::nullopt;
}

void SetApplicationLook() {
  QApplication::setApplicationName(QString::fromUtf8(BarController::AppTitle));
  QApplication::setQuitOnLastWindowClosed(false);
  QFont font;
  font.setFamilies({"Tahoma", "WenQuanYi Micro Hei", "Noto Sans CJK SC"});
  font.setPixelSize(11);
  QApplication::setFont(font);
}

void SayInLog(const std::string& line) { qInfo("Quorvane: %s", line.c_str()); }

// The session's screen, clicks and hot keys; nothing when the screen cannot be recorded, after
// telling the user why.
std::optional<SessionBackends> OpenBackends(const BarCommandLine& commandLine, const std::string& optionsPath) {
  SessionBackends::Request request;
  request.commandLine = commandLine.Backend();
  request.optionsPath = optionsPath;
  request.clicks = true;
  request.hotKeys = true;
  request.say = SayInLog;
  try {
    SessionBackends backends = SessionBackends::Open(std::move(request));
    if (backends.Chosen() == CaptureBackendChoice::Backend::Portal) {
      qInfo("Quorvane: recording through the screen cast portal; the window system is %s",
            qPrintable(QGuiApplication::platformName()));
      if (QGuiApplication::platformName() == "wayland")
        qInfo("Quorvane: the compositor places the bar, so its stored position may not apply");
    }
    return backends;
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QString::fromUtf8(BarController::AppTitle), QString::fromUtf8(e.what()));
    return std::nullopt;
  }
}

// The monitors as the toolkit sees them, for the dialog's list: on X11 Qt names them by their
// RandR outputs, as the capture does.
std::vector<Monitor> ToolkitMonitors() {
  std::vector<Monitor> monitors;
  const QList<QScreen*> screens = QGuiApplication::screens();
  for (qsizetype i = 0; i < screens.size(); ++i) {
    const QRect g = screens[i]->geometry();
    monitors.push_back(Monitor{int32_t(i + 1), screens[i]->name().toStdString(),
                               Rect{g.x(), g.y(), g.width(), g.height()},
                               screens[i] == QGuiApplication::primaryScreen()});
  }
  return monitors;
}

BarController::Parts BarParts(const SessionBackends& backends, TickClock& clock, UiDispatcher& dispatcher,
                              const std::string& optionsPath, AreaChooser* areaChooser) {
  BarController::Parts parts;
  parts.screen = &backends.Screen();
  parts.clock = &clock;
  parts.clickSource = backends.Clicks();
  parts.hotKeys = backends.HotKeys();
  parts.createMicrophone = [&dispatcher] { return CreateMicSourcePulse(dispatcher); };
  parts.executablePath = QCoreApplication::applicationFilePath().toStdString();
  parts.stubPath = PlayerStubSearch::Find(parts.executablePath, "");
  parts.optionsPath = optionsPath;
  // On Wayland (no click watcher there) the dialog's click box says why it marks nothing.
  if (backends.Chosen() == CaptureBackendChoice::Backend::Portal)
    parts.clicksUnseen = "Wayland 下无法看到本程序窗口以外的鼠标点击，录像中不会标记点击";
  // Recordings go to the user's videos folder unless the dialog names another.
  parts.recordingsFolder = UserVideosFolder::Find();
  parts.areaChooser = areaChooser;
  parts.areaForSession = [&backends](const CaptureArea& area) { return backends.AreaToRecord(area, SayInLog); };
  parts.listMonitors = ToolkitMonitors;
  return parts;
}

// A connection of a backend's own read on the user-interface thread (see SessionBackends::Events).
std::unique_ptr<QSocketNotifier> WatchEvents(const SessionBackends::Events& events) {
  auto notifier = std::make_unique<QSocketNotifier>(events.fileDescriptor, QSocketNotifier::Read);
  auto drain = [process = events.process, n = notifier.get()] {
    try {
      process();
    } catch (const std::exception& e) {
      // That connection is gone: the bar goes on without it, saying so on the terminal.
      qWarning("Quorvane: %s", e.what());
      n->setEnabled(false);
    }
  };
  QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), drain);
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, notifier.get(),
                   [drain, n = notifier.get()] {
                     if (n->isEnabled()) drain();
                   });
  return notifier;
}

// The session's hot keys reach the bar through its event loop; clicks reach the recorder.
struct SessionWatches {
  std::unique_ptr<QSocketNotifier> hotKeys;
  std::unique_ptr<QSocketNotifier> clicks;
};

SessionWatches WatchSession(const SessionBackends& backends, BarWindowQt& bar) {
  SessionWatches watches;
  if (GlobalHotKeys* keys = backends.HotKeys()) {
    keys->SetHandler([&bar](HotKeyAction action) { bar.PostHotKey(action); });
    if (backends.HotKeyEvents()) watches.hotKeys = WatchEvents(*backends.HotKeyEvents());
  }
  if (backends.ClickEvents()) watches.clicks = WatchEvents(*backends.ClickEvents());
  return watches;
}

// Commands from `quorvane --command`, acted on from the event loop: their prompts are modal.
struct CommandListener {
  std::unique_ptr<CommandSocketServer> server;
  std::unique_ptr<QSocketNotifier> events;
};

CommandListener ListenForCommands(BarWindowQt& bar) {
  CommandListener listener;
  try {
    listener.server = std::make_unique<CommandSocketServer>(CommandSocketServer::DefaultPath());
  } catch (const std::exception& e) {
    qWarning("Quorvane: %s", e.what());  // the bar works without them
    return listener;
  }
  listener.events = std::make_unique<QSocketNotifier>(listener.server->FileDescriptor(), QSocketNotifier::Read);
  QObject::connect(listener.events.get(), &QSocketNotifier::activated, listener.events.get(),
                   [server = listener.server.get(), &bar] {
                     server->AcceptPending([&bar](const std::string& word) {
                       const auto command = ParseRemoteCommand(word);
                       if (!command) return false;
                       QMetaObject::invokeMethod(
                           &bar, [&bar, c = *command] { bar.Logic().OnRemoteCommand(c); }, Qt::QueuedConnection);
                       return true;
                     });
                   });
  return listener;
}

}  // namespace

int main(int argc, char** argv) {
  const BarCommandLine commandLine = BarCommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
  if (const std::optional<int> status = AnswerWithoutTheBar(commandLine)) return *status;

  QApplication app(argc, argv);
  SetApplicationLook();
  const std::string optionsPath = OptionsPath(QCoreApplication::applicationFilePath());
  std::optional<SessionBackends> backends = OpenBackends(commandLine, optionsPath);
  if (!backends) return 1;
  SteadyTickClock clock;
  UiDispatcherQt dispatcher(&app);

  // The overlay for an area or a window. On a screen cast it shows the stream's picture, from which
  // an area is cut; its picker has chosen the monitor or window, so no windows are listed.
  AreaChooserQt::WindowLister windows;
  if (backends->Chosen() == CaptureBackendChoice::Backend::X11)
    windows = [] { return DesktopWindowsX11::List(nullptr); };
  AreaChooserQt areaChooser(backends->Screen(), std::move(windows));
  auto window = std::make_unique<BarWindowQt>(BarParts(*backends, clock, dispatcher, optionsPath, &areaChooser));
  BarWindowQt* bar = window.get();
  const SessionWatches watches = WatchSession(*backends, *bar);
  CommandListener commands = ListenForCommands(*bar);
  TerminationSignalsQt termination([bar] { bar->close(); });
  // A logout through the session manager closes the bar too, completing a running recording.
  QObject::connect(&app, &QGuiApplication::commitDataRequest, bar, [bar](QSessionManager&) { bar->close(); });

  window->show();
  const int status = app.exec();
  commands = {};
  window.reset();
  return status;
}
