#include "app/DesktopPicture.h"

#include "capture/CaptureAreaResolver.h"
#include "capture/ScanGuard.h"

namespace quorvane {

DesktopPicture DesktopPicture::Grab(ScreenSource& screen) {
  DesktopPicture picture;
  const Rect primary = screen.Open();
  picture.Monitors = screen.Monitors();
  if (picture.Monitors.empty()) picture.Monitors.push_back(Monitor{1, "", primary, true});
  picture.Bounds = CaptureAreaResolver::DesktopBounds(picture.Monitors, primary);
  picture.Pixels.assign(size_t(picture.Bounds.Width) * size_t(picture.Bounds.Height) * 4, 0);
  screen.SetRecordedArea(picture.Bounds);
  // The scan's bracket holds the screen; it is let go however the grab ends.
  const ScanGuard scan(screen);
  screen.GrabRect(picture.Bounds, 32, picture.Pixels.data(), true);
  return picture;
}

}  // namespace quorvane
