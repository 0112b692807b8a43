#include "capture/PointerTracker.h"

namespace quorvane {

void PointerTracker::Report(bool visible, int32_t x, int32_t y) {
  if (!visible) return;
  known_ = true;
  x_ = x;
  y_ = y;
}

void PointerTracker::Position(int32_t& x, int32_t& y) const {
  x = x_;
  y = y_;
}

}  // namespace quorvane
