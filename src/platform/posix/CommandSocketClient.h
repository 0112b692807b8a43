#pragma once
// The sending end of `quorvane --command`: one word to the running bar.
#include <string>

namespace quorvane {

class CommandSocketClient final {
 public:
  // Sends `word` to the bar listening at `socketPath` and returns its answer ("ok",
  // "refused"). Throws std::runtime_error saying why when no bar of this user listens there.
  static std::string Send(const std::string& socketPath, const std::string& word);
};

}  // namespace quorvane
