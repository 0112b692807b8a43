/*
 * Remembers the last visible pointer position; hidden reports change nothing.
 */
#include "capture/PointerTracker.h"

namespace quorvane {

void PointerTracker::Report(bool visible, Point position) {
  if (!visible) return;
  known_ = true;
  position_ = position;
}

}  // namespace quorvane
