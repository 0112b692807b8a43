#pragma once
#include <functional>

namespace quorvane {

enum class MouseButton { Left, Right, Other };

// A system-wide watcher of mouse button presses. It only observes: a press is never grabbed or
// swallowed. Presses reach the handler on the thread that runs the scan.
class ClickSource {
 public:
  using PressHandler = std::function<void(MouseButton button)>;
  virtual ~ClickSource() = default;
  // Starts calling `onPress` for every button press; false when the platform refuses.
  virtual bool Start(PressHandler onPress) = 0;
  // Stops the calls; false when nothing was being watched.
  virtual bool Stop() = 0;
};

}  // namespace quorvane
