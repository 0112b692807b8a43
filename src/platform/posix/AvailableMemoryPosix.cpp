#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "util/AvailableMemory.h"

namespace quorvane {

namespace {

// The kB figures of `names` in a /proc file of "Name: value kB" lines; -1 for one not there.
template <size_t N>
void ReadKilobytes(const char* path, const char* const (&names)[N], int64_t (&kb)[N]) {
  std::fill(kb, kb + N, int64_t{-1});
  FILE* f = std::fopen(path, "re");
  if (!f) return;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    for (size_t i = 0; i < N; ++i) {
      const size_t n = std::strlen(names[i]);
      long long value = 0;
      if (std::strncmp(line, names[i], n) == 0 && line[n] == ':' && std::sscanf(line + n + 1, "%lld", &value) == 1)
        kb[i] = value;
    }
  }
  std::fclose(f);
}

}  // namespace

std::optional<int64_t> AvailableMemory::Bytes() {
  std::optional<int64_t> left;
  auto atMost = [&left](int64_t bytes) { left = left ? std::min(*left, bytes) : bytes; };

  // What the system can give: Linux counts the page cache it would drop as available, and swap
  // holds what does not fit; elsewhere, the free pages alone.
  const char* const systemNames[] = {"MemAvailable", "SwapFree"};
  int64_t system[2];
  ReadKilobytes("/proc/meminfo", systemNames, system);
  if (system[0] >= 0) {
    atMost((system[0] + std::max<int64_t>(system[1], 0)) * 1024);
  } else {
    const long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) atMost(int64_t{pages} * pageSize);
  }

  // This process's limits on its address space and its data, less what it holds of each.
  const char* const selfNames[] = {"VmSize", "VmData"};
  int64_t self[2];
  ReadKilobytes("/proc/self/status", selfNames, self);
  const int limits[] = {RLIMIT_AS, RLIMIT_DATA};
  for (size_t i = 0; i < 2; ++i) {
    rlimit r{};
    if (getrlimit(limits[i], &r) != 0 || r.rlim_cur == RLIM_INFINITY) continue;
    const int64_t limit = static_cast<int64_t>(std::min<rlim_t>(r.rlim_cur, INT64_MAX));
    atMost(std::max<int64_t>(0, limit - std::max<int64_t>(self[i], 0) * 1024));
  }
  return left;
}

}  // namespace quorvane
