#pragma once
#include <functional>
#include <vector>

#include "app/AreaChooser.h"
#include "app/AreaSelection.h"
#include "capture/ScreenSource.h"

namespace quorvane {

// The choice on the desktop through the Qt overlay: one grab of the screen source, the windows
// the platform lists (none where it cannot), then AreaOverlayQt until Enter or Esc.
class AreaChooserQt final : public AreaChooser {
 public:
  using WindowLister = std::function<std::vector<AreaSelection::CandidateWindow>()>;
  AreaChooserQt(ScreenSource& screen, WindowLister listWindows)
      : screen_(screen), listWindows_(std::move(listWindows)) {}

  std::optional<CaptureArea> Choose(const Rect& last) override;

 private:
  ScreenSource& screen_;
  WindowLister listWindows_;
};

}  // namespace quorvane
