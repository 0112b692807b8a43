#pragma once
// What the bar's program was asked for on its command line: show the bar, print its help, or
// send one command to the bar that already runs.
#include <optional>
#include <string>
#include <vector>

#include "app/CaptureBackendChoice.h"

#include "app/RemoteCommand.h"

namespace quorvane {

class BarCommandLine final {
 public:
  enum class Mode { RunBar, Help, SendCommand, Invalid };

  // `args` without the program's name. Arguments the toolkit understands (-platform, -display
  // ...) are left to it when the bar runs, so only --command, --backend and --help are looked at.
  static BarCommandLine Parse(const std::vector<std::string>& args);

  Mode GetMode() const { return mode_; }
  RemoteCommand Command() const { return command_; }
  const std::string& Error() const { return error_; }
  // --backend x11|portal, when given (the bar's screen).
  std::optional<CaptureBackendChoice::Backend> Backend() const { return backend_; }

 private:
  Mode mode_ = Mode::RunBar;
  RemoteCommand command_ = RemoteCommand::Start;
  std::string error_;
  std::optional<CaptureBackendChoice::Backend> backend_;
};

}  // namespace quorvane
