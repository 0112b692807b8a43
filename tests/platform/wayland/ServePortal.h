#pragma once
// Serving a GlobalShortcutsPortal's connection in a test as the bar's loop does.
#include <poll.h>

#include <chrono>
#include <functional>

#include "platform/wayland/GlobalShortcutsPortal.h"

namespace quorvane::test {

// Serves `portal` until `done` holds; false after 10 s.
inline bool ServeUntil(GlobalShortcutsPortal& portal, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    pollfd fd{portal.FileDescriptor(), POLLIN, 0};
    poll(&fd, 1, 20);
    portal.ProcessPendingEvents();
  }
  return true;
}

}  // namespace quorvane::test
