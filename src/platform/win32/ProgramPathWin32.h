#pragma once
#include <string>

namespace quorvane {

// The running program's own file, as Windows names it (GetModuleFileNameW, however long).
class ProgramPathWin32 {
 public:
  // Empty when the system cannot say.
  static std::wstring Get();
};

}  // namespace quorvane
