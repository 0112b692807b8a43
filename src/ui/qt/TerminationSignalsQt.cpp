/*
 * Carries a termination signal from its handler to the Qt event loop through a pipe.
 */
#include "ui/qt/TerminationSignalsQt.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <QSocketNotifier>

namespace quorvane {
namespace {

// Global because a signal handler receives no object pointer, so only one instance may exist at a
// time.
int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
}

}  // namespace

TerminationSignalsQt::TerminationSignalsQt(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
  // Without a pipe no handler is installed and the signals keep their default effect.
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    char buffer[16];
    // Empties the non-blocking pipe, so several quick signals cause one call.
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
    if (onSignal_) onSignal_();
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : kSignals) ::sigaction(sig, &action, nullptr);
}

TerminationSignalsQt::~TerminationSignalsQt() {
  for (int sig : kSignals) ::signal(sig, SIG_DFL);
  notifier_.reset();
  if (g_pipe[0] >= 0) ::close(g_pipe[0]);
  if (g_pipe[1] >= 0) ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

}  // namespace quorvane
