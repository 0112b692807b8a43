#pragma once
// SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C, a logout) end the program the way closing its
// window does, so a running recording is completed. The handler only writes a byte to a pipe;
// the event loop reads it and runs the close on the user-interface thread.
#include <functional>
#include <memory>

class QSocketNotifier;

namespace quorvane {

class TerminationSignalsQt final {
 public:
  explicit TerminationSignalsQt(std::function<void()> onSignal);
  ~TerminationSignalsQt();
  TerminationSignalsQt(const TerminationSignalsQt&) = delete;
  TerminationSignalsQt& operator=(const TerminationSignalsQt&) = delete;

 private:
  std::function<void()> onSignal_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quorvane
