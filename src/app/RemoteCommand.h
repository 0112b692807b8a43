#pragma once
// The words another process may send to the running bar (`quorvane --command WORD`), so that a
// compositor without global hot keys can bind keys to them.
#include <optional>
#include <string_view>

namespace quorvane {

enum class RemoteCommand { Start, Pause, Resume, Stop };

// Only these four words are understood; anything else, case and spacing included, is refused.
std::optional<RemoteCommand> ParseRemoteCommand(std::string_view word);
const char* RemoteCommandWord(RemoteCommand command);

}  // namespace quorvane
