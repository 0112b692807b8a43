#include <windows.h>

#include <algorithm>

#include "util/AvailableMemory.h"

namespace quorvane {

// Windows refuses an allocation the commit limit (memory and page file) cannot cover, and a
// process cannot pass its free address space.
std::optional<int64_t> AvailableMemory::Bytes() {
  MEMORYSTATUSEX s{};
  s.dwLength = sizeof s;
  if (!GlobalMemoryStatusEx(&s)) return std::nullopt;
  const DWORDLONG left = std::min(s.ullAvailPageFile, s.ullAvailVirtual);
  return static_cast<int64_t>(std::min<DWORDLONG>(left, INT64_MAX));
}

}  // namespace quorvane
