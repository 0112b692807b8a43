#pragma once
#include "util/Rect.h"

namespace quorvane {

// Where the settings dialog's column of what is recorded lies, the same in every toolkit: the
// group beside the designed 265x349 client area, and its controls inside the group.
struct AreaColumnLayout {
  static constexpr int32_t DesignedWidth = 265;
  static constexpr int32_t DesignedHeight = 349;
  static constexpr Rect Group{DesignedWidth + 8, 0, 120, 317};   // in the designed client area
  static constexpr int32_t ModeTops[5] = {16, 34, 52, 96, 114};  // in AreaMode's order
  static constexpr Rect Mode{8, 0, 104, 17};                     // its top from ModeTops
  static constexpr Rect MonitorList{24, 71, 88, 21};
  static constexpr Rect ChooseAtStart{8, 136, 108, 17};
  static constexpr Rect Note{8, 160, 104, 80};
  // The client area holding both, without the dialog's inner border.
  static constexpr int32_t ClientWidth = Group.Left + Group.Width;
};

}  // namespace quorvane
