#pragma once
// The editor's command line:
//   quorvane-edit [cut|squeeze|redact] [options] IN OUT
// One edit at most per run; the drops go with it or alone.
#include <string>
#include <vector>

#include "edit/EditRequest.h"

namespace quorvane {

struct EditCommandLine {
  enum class Mode { Edit, Help, Usage };

  Mode mode = Mode::Usage;
  std::string error;  // what was wrong (Mode::Usage)
  EditRequest request;

  static EditCommandLine Parse(const std::vector<std::string>& args);
  static const char* UsageText();
};

}  // namespace quorvane
