#include "capture/CaptureAreaResolver.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "capture/ScreenCapture.h"

namespace quorvane {

namespace {

std::string Geometry(const Rect& r) {
  char text[64];
  std::snprintf(text, sizeof text, "%dx%d%+d%+d", r.Width, r.Height, r.Left, r.Top);
  return text;
}

std::string MonitorList(const std::vector<Monitor>& monitors) {
  std::string list;
  for (const Monitor& m : monitors) list += (list.empty() ? "" : ", ") + CaptureAreaResolver::Describe(m);
  return list.empty() ? "none listed" : list;
}

// As xwininfo, xdotool and Spy++ show window ids.
std::string WindowId(uint64_t window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(window));
  return text;
}

bool AllDigits(const std::string& s) {
  return !s.empty() && s.size() < 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

Rect CaptureAreaResolver::DesktopBounds(const std::vector<Monitor>& monitors, const Rect& primary) {
  if (monitors.empty()) return primary;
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

const Monitor* CaptureAreaResolver::FindMonitor(const std::vector<Monitor>& monitors, const std::string& name) {
  for (const Monitor& m : monitors)
    if (m.Name == name) return &m;
  if (AllDigits(name)) {
    const int index = std::stoi(name);
    for (const Monitor& m : monitors)
      if (m.Index == index) return &m;
  }
  return nullptr;
}

std::string CaptureAreaResolver::Describe(const Monitor& monitor) {
  return std::to_string(monitor.Index) + " " + monitor.Name + " " + Geometry(monitor.Bounds) +
         (monitor.Primary ? " primary" : "");
}

Rect CaptureAreaResolver::Resolve(const CaptureArea& what, const Rect& primary, ScreenSource& screen) {
  switch (what.What) {
    case CaptureArea::Kind::PrimaryScreen: return primary;
    case CaptureArea::Kind::AllMonitors: return DesktopBounds(screen.Monitors(), primary);
    case CaptureArea::Kind::Monitor: {
      const std::vector<Monitor> monitors = screen.Monitors();
      if (const Monitor* m = FindMonitor(monitors, what.MonitorName)) return m->Bounds;
      throw std::runtime_error("there is no monitor \"" + what.MonitorName + "\" (monitors: " + MonitorList(monitors) +
                               ")");
    }
    case CaptureArea::Kind::Area: {
      const Rect desktop = DesktopBounds(screen.Monitors(), primary);
      const Rect& a = what.Area;
      if (a.Width < ScreenCapture::MinimumAreaPx || a.Height < ScreenCapture::MinimumAreaPx)
        throw std::runtime_error("the area " + Geometry(a) + " is smaller than " +
                                 std::to_string(ScreenCapture::MinimumAreaPx) + "x" +
                                 std::to_string(ScreenCapture::MinimumAreaPx));
      if (!desktop.Contains(a))
        throw std::runtime_error("the area " + Geometry(a) + " does not lie on the screen (" + Geometry(desktop) + ")");
      return a;
    }
    case CaptureArea::Kind::Window: {
      const std::optional<Rect> frame = screen.WindowFrame(what.Window);
      if (!frame) throw std::runtime_error("there is no window " + WindowId(what.Window) + " to record");
      if (frame->IsEmpty()) throw std::runtime_error("the window " + WindowId(what.Window) + " has no size");
      return *frame;
    }
  }
  return primary;
}

}  // namespace quorvane
