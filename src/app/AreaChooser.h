#pragma once
#include <optional>

#include "capture/CaptureArea.h"
#include "util/Rect.h"

namespace quorvane {

// Lets the user choose what to record on the desktop itself: an overlay over a frozen picture of
// the screen, run by AreaSelection. Each toolkit has one; the bar's tests have a fake.
class AreaChooser {
 public:
  virtual ~AreaChooser() = default;
  // `last`: the area shown chosen at first, unless it is empty. The area or the window the user
  // confirmed; nothing when they cancelled.
  virtual std::optional<CaptureArea> Choose(const Rect& last) = 0;
};

}  // namespace quorvane
