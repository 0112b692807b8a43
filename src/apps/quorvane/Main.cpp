// The program users start: the bar on the desktop, recording through X11 (or, on a Wayland
// session, the screen cast portal and PipeWire) and PulseAudio.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QMessageBox>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/BarCommandLine.h"
#include "app/BarController.h"
#include "app/CaptureBackendChoice.h"
#include "app/OptionsFile.h"
#include "app/PlayerStubSearch.h"
#include "ui/qt/BarWindowQt.h"
#include "ui/qt/TerminationSignalsQt.h"
#include "ui/qt/UiDispatcherQt.h"
#include "util/SteadyTickClock.h"

#include "platform/posix/CommandSocketClient.h"
#include "platform/posix/CommandSocketServer.h"
#include "platform/x11/ClickWatcherX11.h"
#include "platform/x11/GlobalHotKeysX11.h"
#include "platform/x11/ScreenGrabberX11.h"
#ifdef QUORVANE_HAVE_PULSE
#include "platform/pulse/MicSourcePulse.h"
#endif
#ifdef QUORVANE_HAVE_PORTAL
#include "platform/wayland/GlobalShortcutsPortal.h"
#include "platform/wayland/PortalScreen.h"
#endif

using namespace quorvane;

namespace {

bool FolderWritable(const QString& executablePath) {
  return QFileInfo(QFileInfo(executablePath).absolutePath()).isWritable();
}

std::string OptionsPath(const QString& executablePath) {
  const bool writable = FolderWritable(executablePath);
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  return OptionsFile::ChoosePath(executablePath.toStdString(), writable, xdg ? xdg : "",
                                 QDir::homePath().toStdString());
}

// A connection of its own (an X11 event source, the hot keys' session bus) read on the
// user-interface thread: when it is readable and whenever the loop is about to sleep (Xlib and
// sd-bus may have queued messages while a request waited for its reply).
std::unique_ptr<QSocketNotifier> WatchEvents(int fd, std::function<void()> process) {
  auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  auto drain = [process = std::move(process), n = notifier.get()] {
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

std::unique_ptr<QSocketNotifier> WatchEvents(EventSourceX11& source) {
  return WatchEvents(source.FileDescriptor(), [&source] { source.ProcessPendingEvents(); });
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before the toolkit starts, so that it needs no display.
  const BarCommandLine commandLine = BarCommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
  if (commandLine.GetMode() == BarCommandLine::Mode::Invalid) {
    std::fprintf(stderr, "quorvane: %s\n", commandLine.Error().c_str());
    return 2;
  }
  if (commandLine.GetMode() == BarCommandLine::Mode::SendCommand) {
    try {
      const std::string answer =
          CommandSocketClient::Send(CommandSocketServer::DefaultPath(), RemoteCommandWord(commandLine.Command()));
      if (answer == "ok") return 0;
      std::fprintf(stderr, "quorvane: the bar refused the command (%s)\n", answer.c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "quorvane: %s\n", e.what());
    }
    return 1;
  }
  if (commandLine.GetMode() == BarCommandLine::Mode::Help) {
    std::fputs(
        "usage: quorvane [--backend x11|portal] [--command start|pause|resume|stop]\n"
        "Shows the recording bar: Start records the screen into a self-playing file, Pause and\n"
        "Stop control it. The player stub HeadFile.hdf is looked for in the current directory,\n"
        "beside this program, then in ../lib/quorvane/ from it.\n"
        "--backend portal records a Wayland session through the screen cast portal and PipeWire\n"
        "(the default there), x11 the X server's screen; the options file's [Capture] Backend\n"
        "key chooses too. The portal's restore token is kept in that section.\n"
        "--command WORD tells the running bar of this user to start (the settings dialog when\n"
        "idle), pause, resume or stop, with the prompts of the hot keys; for keys bound in the\n"
        "desktop. It ends with status 1 when no bar runs.\n",
        stdout);
    return 0;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(BarController::AppTitle));
  QApplication::setQuitOnLastWindowClosed(false);
  QFont font;
  font.setFamilies({"Tahoma", "WenQuanYi Micro Hei", "Noto Sans CJK SC"});
  font.setPixelSize(11);
  QApplication::setFont(font);

  const std::string optionsPath = OptionsPath(QCoreApplication::applicationFilePath());
  const OptionsFile optionsFile(optionsPath);
  const bool portal = CaptureBackendChoice::Choose(commandLine.Backend(), optionsFile.ReadCapture().Backend,
                                                   std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY")) ==
                      CaptureBackendChoice::Backend::Portal;
  std::unique_ptr<ScreenSource> screen;
  std::unique_ptr<ClickWatcherX11> clicks;
  std::unique_ptr<GlobalHotKeys> hotKeys;
  GlobalHotKeysX11* x11HotKeys = nullptr;
#ifdef QUORVANE_HAVE_PORTAL
  GlobalShortcutsPortal* portalHotKeys = nullptr;
#endif
  if (portal) {
#ifdef QUORVANE_HAVE_PORTAL
    PortalScreen::Hooks hooks;
    hooks.readToken = [optionsFile] { return optionsFile.ReadCapture().RestoreToken; };
    hooks.keepToken = [optionsFile](const std::string& token) { optionsFile.WriteRestoreToken(token); };
    hooks.say = [](const std::string& line) { qInfo("Quorvane: %s", line.c_str()); };
    screen = std::make_unique<PortalScreen>(std::move(hooks));
    qInfo("Quorvane: recording through the screen cast portal; the window system is %s",
          qPrintable(QGuiApplication::platformName()));
    qInfo("Quorvane: Wayland does not let clicks outside our windows be seen; none are marked");
    if (QGuiApplication::platformName() == "wayland")
      qInfo("Quorvane: the compositor places the bar, so its stored position may not apply");
    // Hot keys from the desktop's global shortcuts portal where it has one (KDE); else an
    // XWayland server may still take the hot keys of X11 programs; without either, keys bound in
    // the compositor to `quorvane --command` do their work.
    try {
      auto keys =
          std::make_unique<GlobalShortcutsPortal>([](const std::string& line) { qInfo("Quorvane: %s", line.c_str()); });
      portalHotKeys = keys.get();
      hotKeys = std::move(keys);
      qInfo("Quorvane: hot keys through the desktop's global shortcuts portal; the desktop may ask to confirm them");
    } catch (const std::exception& e) {
      qInfo("Quorvane: %s", e.what());
    }
    if (!hotKeys) {
      try {
        auto keys = std::make_unique<GlobalHotKeysX11>();
        x11HotKeys = keys.get();
        hotKeys = std::move(keys);
      } catch (const std::exception&) {
        qInfo(
            "Quorvane: no hot keys of our own here; bind `quorvane --command start|pause|resume|stop` in the "
            "compositor");
      }
    }
#else
    QMessageBox::critical(nullptr, QString::fromUtf8(BarController::AppTitle),
                          QStringLiteral("This build has no screen cast portal backend."));
    return 1;
#endif
  } else {
    try {
      screen = std::make_unique<ScreenGrabberX11>();
      auto keys = std::make_unique<GlobalHotKeysX11>();
      x11HotKeys = keys.get();
      hotKeys = std::move(keys);
    } catch (const std::exception& e) {
      QMessageBox::critical(nullptr, QString::fromUtf8(BarController::AppTitle), QString::fromUtf8(e.what()));
      return 1;
    }
    try {
      clicks = std::make_unique<ClickWatcherX11>();
    } catch (const std::exception&) {
      // Without XInput 2 clicks are simply not marked.
    }
  }

  SteadyTickClock clock;
  UiDispatcherQt dispatcher(&app);

  BarController::Parts parts;
  parts.screen = screen.get();
  parts.clock = &clock;
  parts.clickSource = clicks.get();
  parts.hotKeys = hotKeys.get();
#ifdef QUORVANE_HAVE_PULSE
  parts.createMicrophone = [&dispatcher] { return CreateMicSourcePulse(dispatcher); };
#endif
  parts.executablePath = QCoreApplication::applicationFilePath().toStdString();
  parts.stubPath = PlayerStubSearch::Find(parts.executablePath, "");
  parts.optionsPath = optionsPath;
  // On Wayland (no click watcher there) the dialog's click box says why it marks nothing.
  if (portal) parts.clicksUnseen = "Wayland 下无法看到本程序窗口以外的鼠标点击，录像中不会标记点击";
  // An installed bar cannot write beside itself: its recordings go to the home folder instead.
  if (!FolderWritable(QCoreApplication::applicationFilePath())) parts.recordingsFolder = QDir::homePath().toStdString();

  auto window = std::make_unique<BarWindowQt>(std::move(parts));
  BarWindowQt* bar = window.get();
  std::unique_ptr<QSocketNotifier> hotKeyEvents;
  if (hotKeys) {
    hotKeys->SetHandler([bar](HotKeyAction action) { bar->PostHotKey(action); });
    if (x11HotKeys) hotKeyEvents = WatchEvents(*x11HotKeys);
#ifdef QUORVANE_HAVE_PORTAL
    if (portalHotKeys)
      hotKeyEvents =
          WatchEvents(portalHotKeys->FileDescriptor(), [portalHotKeys] { portalHotKeys->ProcessPendingEvents(); });
#endif
  }
  std::unique_ptr<QSocketNotifier> clickEvents;
  if (clicks) clickEvents = WatchEvents(*clicks);
  // Commands from `quorvane --command`, acted on from the event loop: their prompts are modal.
  std::unique_ptr<CommandSocketServer> commands;
  std::unique_ptr<QSocketNotifier> commandEvents;
  try {
    commands = std::make_unique<CommandSocketServer>(CommandSocketServer::DefaultPath());
  } catch (const std::exception& e) {
    qWarning("Quorvane: %s", e.what());  // the bar works without them
  }
  if (commands) {
    commandEvents = std::make_unique<QSocketNotifier>(commands->FileDescriptor(), QSocketNotifier::Read);
    QObject::connect(commandEvents.get(), &QSocketNotifier::activated, commandEvents.get(), [&commands, bar] {
      commands->AcceptPending([bar](const std::string& word) {
        const auto command = ParseRemoteCommand(word);
        if (!command) return false;
        QMetaObject::invokeMethod(
            bar, [bar, c = *command] { bar->Logic().OnRemoteCommand(c); }, Qt::QueuedConnection);
        return true;
      });
    });
  }
  TerminationSignalsQt termination([bar] { bar->close(); });
  // A logout through the session manager closes the bar too, completing a running recording.
  QObject::connect(&app, &QGuiApplication::commitDataRequest, bar, [bar](QSessionManager&) { bar->close(); });

  window->show();
  int status = app.exec();
  commandEvents.reset();
  commands.reset();
  window.reset();
  return status;
}
