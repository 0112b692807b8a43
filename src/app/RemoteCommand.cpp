/*
 * Converts between remote commands and their words; parsing compares against RemoteCommandWord, so
 * both directions share the spellings in its switch.
 */
#include "app/RemoteCommand.h"

namespace quorvane {

namespace {
// ParseRemoteCommand searches this list, so a new command needs an entry here too.
constexpr RemoteCommand AllCommands[] = {RemoteCommand::Start, RemoteCommand::Pause, RemoteCommand::Resume,
                                         RemoteCommand::Stop};
}

const char* RemoteCommandWord(RemoteCommand command) {
  switch (command) {
    case RemoteCommand::Start: return "start";
    case RemoteCommand::Pause: return "pause";
    case RemoteCommand::Resume: return "resume";
    case RemoteCommand::Stop: return "stop";
  }
  return "";
}

std::optional<RemoteCommand> ParseRemoteCommand(std::string_view word) {
  for (RemoteCommand command : AllCommands) {
    if (word == RemoteCommandWord(command)) return command;
  }
  return std::nullopt;
}

}  // namespace quorvane
