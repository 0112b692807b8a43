#pragma once
// Dispatches an X11 event source's events for `limit`, as an event loop would.
#include <poll.h>

#include <chrono>

#include "platform/x11/EventSourceX11.h"

namespace quorvane::test {

inline void PumpEventsX11(EventSourceX11& source, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{source.FileDescriptor(), POLLIN, 0};
    poll(&p, 1, 20);
    source.ProcessPendingEvents();
  }
}

}  // namespace quorvane::test
