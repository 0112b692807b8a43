/*
 * Asks for the running program's path with a buffer that doubles from MAX_PATH until the returned
 * length is below its size, which shows that nothing was cut off.
 */
#include "platform/win32/ProgramPathWin32.h"

#include <windows.h>

namespace quorvane {

std::wstring ProgramPathWin32::Get() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);  // cut short: a path beyond MAX_PATH
  }
}

}  // namespace quorvane
