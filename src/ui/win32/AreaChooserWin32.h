#pragma once
#include "app/AreaChooser.h"
#include "capture/ScreenSource.h"

namespace quorvane {

// The choice on the desktop through the Win32 overlay: the windows EnumWindows lists, one grab of
// every monitor, then AreaOverlayWin32 until Enter or Esc.
class AreaChooserWin32 final : public AreaChooser {
 public:
  explicit AreaChooserWin32(ScreenSource& screen) : screen_(screen) {}

  std::optional<CaptureArea> Choose(const Rect& last) override;

 private:
  ScreenSource& screen_;
};

}  // namespace quorvane
