#pragma once
// What one run of the editor is asked to do: at most one of cut, squeeze and redact, and any of
// the drops. The command line fills it; RecordingEditor carries it out.
#include <cstdint>
#include <string>
#include <vector>

#include "edit/EditArea.h"

namespace quorvane {

enum class EditKind { None, Cut, Squeeze, Redact };
enum class AreaFill { Black, Pixelate };

struct EditRequest {
  EditKind kind = EditKind::None;
  int64_t fromMs = 0;
  int64_t toMs = -1;   // -1: to the end
  int64_t idleMs = 0;  // squeeze: longer still stretches become this long
  std::vector<EditArea> areas;
  AreaFill fill = AreaFill::Black;
  bool dropSound = false;
  bool dropPointer = false;
  std::string stubPath;  // empty: keep the input's head
  bool force = false;    // replace an existing OUT
  std::string input, output;
};

}  // namespace quorvane
