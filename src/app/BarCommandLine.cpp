/*
 * Sorts the arguments into running the bar, help, sending one command, or an error. Parse first
 * takes a lone help word, then searches the whole line for --command, because that decides how
 * strictly the rest is read: without it unknown arguments are skipped, with it nothing else may
 * stand beside it. Bad input is not thrown but returned as Invalid with its text in Error.
 */
#include "app/BarCommandLine.h"

namespace quorvane {

BarCommandLine BarCommandLine::Parse(const std::vector<std::string>& args) {
  BarCommandLine line;
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    line.mode_ = Mode::Help;
    return line;
  }
  bool commandSeen = false;
  for (const std::string& arg : args) {
    if (arg == "--command" || arg.rfind("--command=", 0) == 0) commandSeen = true;
  }
  if (!commandSeen) {
    for (size_t i = 0; i < args.size(); ++i) {
      std::string word;
      if (args[i] == "--backend") {
        // The bound check covers a --backend that ends the line; ++i consumes the word, so the
        // loop does not look at it again.
        word = i + 1 < args.size() ? args[++i] : "";
      } else if (args[i].rfind("--backend=", 0) == 0) {
        word = args[i].substr(10);
      } else {
        continue;
      }
      // A repeated --backend overwrites the one before, so the last valid one counts.
      line.backend_ = CaptureBackendChoice::Parse(word);
      if (!line.backend_) {
        line.mode_ = Mode::Invalid;
        line.error_ = "--backend must be x11 or portal, not \"" + word + "\"";
        return line;
      }
    }
    return line;
  }

  // A command goes alone: nothing else on the line could mean anything to the bar it reaches.
  std::string word;
  if (args.size() == 2 && args[0] == "--command") {
    word = args[1];
  } else if (args.size() == 1 && args[0].rfind("--command=", 0) == 0) {
    word = args[0].substr(10);
  } else {
    line.mode_ = Mode::Invalid;
    line.error_ = "--command takes one word and nothing else: start, pause, resume or stop";
    return line;
  }
  if (auto command = ParseRemoteCommand(word)) {
    line.mode_ = Mode::SendCommand;
    line.command_ = *command;
  } else {
    line.mode_ = Mode::Invalid;
    line.error_ = "unknown command '" + word + "': use start, pause, resume or stop";
  }
  return line;
}

}  // namespace quorvane
