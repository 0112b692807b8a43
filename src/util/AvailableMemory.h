#pragma once
#include <cstdint>
#include <optional>

namespace quorvane {

// How much more memory this program may take, where the system says so.
class AvailableMemory {
 public:
  // The bytes this process could still allocate and use: the smaller of what the system has
  // free for it (physical memory it can give up and swap) and what the process's own limits
  // leave. Empty when unknown.
  static std::optional<int64_t> Bytes();
};

}  // namespace quorvane
