#include "app/DesktopPicture.h"

#include <algorithm>

namespace quorvane {

Rect DesktopPicture::BoundsOf(const std::vector<Monitor>& monitors, const Rect& fallback) {
  if (monitors.empty()) return fallback;
  int32_t left = monitors.front().Bounds.Left, top = monitors.front().Bounds.Top;
  int32_t right = monitors.front().Bounds.Right(), bottom = monitors.front().Bounds.Bottom();
  for (const Monitor& m : monitors) {
    left = std::min(left, m.Bounds.Left);
    top = std::min(top, m.Bounds.Top);
    right = std::max(right, m.Bounds.Right());
    bottom = std::max(bottom, m.Bounds.Bottom());
  }
  return Rect::FromEdges(left, top, right, bottom);
}

DesktopPicture DesktopPicture::Grab(ScreenSource& screen) {
  DesktopPicture picture;
  const Rect primary = screen.Open();
  picture.Monitors = screen.Monitors();
  if (picture.Monitors.empty()) picture.Monitors.push_back(Monitor{1, "", primary, true});
  picture.Bounds = BoundsOf(picture.Monitors, primary);
  picture.Pixels.assign(size_t(picture.Bounds.Width) * size_t(picture.Bounds.Height) * 4, 0);
  screen.SetRecordedArea(picture.Bounds);
  // The scan's bracket holds the screen; it is let go however the grab ends.
  struct ScanBracket {
    ScreenSource& screen;
    explicit ScanBracket(ScreenSource& s) : screen(s) { screen.BeginScan(); }
    ~ScanBracket() { screen.EndScan(); }
  } bracket(screen);
  screen.GrabRect(picture.Bounds, 32, picture.Pixels.data(), true);
  return picture;
}

}  // namespace quorvane
