#pragma once
#include <functional>

namespace quorvane {

// Hands work to the user-interface thread, which runs everything of a recording: a worker thread
// (the microphone's) posts here, and the event loop runs the function between other events.
// Post may be called from any thread.
class UiDispatcher {
 public:
  virtual ~UiDispatcher() = default;
  virtual void Post(std::function<void()> work) = 0;
};

}  // namespace quorvane
