// The windows a click on the desktop can pick, on a real X server without a window manager:
// top-level windows as they are stacked, with their borders.
#include "platform/x11/DesktopWindowsX11.h"  // before Xlib, whose macros (None, Bool) break it

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace quorvane {
namespace {

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

TEST(DesktopWindowsX11, ViewableTopLevelWindowsTopMostFirstWithTheirBorders) {
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  ASSERT_TRUE(display);
  Display* d = display.get();
  const Window root = DefaultRootWindow(d);
  auto make = [&](int x, int y, unsigned w, unsigned h, unsigned border, bool overrideRedirect) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = overrideRedirect;
    return XCreateWindow(d, root, x, y, w, h, border, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect,
                         &attributes);
  };
  const Window below = make(50, 50, 400, 300, 0, false);
  const Window above = make(100, 80, 200, 100, 2, false);
  const Window hidden = make(10, 10, 100, 100, 0, false);
  const Window menu = make(20, 20, 60, 60, 0, true);
  XMapWindow(d, below);
  XMapWindow(d, above);  // mapped later: stacked higher
  XMapWindow(d, menu);
  XSync(d, False);

  // Where `w` is in `list`.
  auto in = [](const std::vector<AreaSelection::CandidateWindow>& list, Window w) {
    return std::find_if(list.begin(), list.end(), [w](const auto& c) { return c.Id == uint64_t(w); });
  };
  const std::vector<AreaSelection::CandidateWindow> windows = DesktopWindowsX11::List(nullptr);
  auto find = [&](Window w) { return in(windows, w); };
  ASSERT_NE(find(below), windows.end());
  ASSERT_NE(find(above), windows.end());
  EXPECT_LT(find(above), find(below));
  EXPECT_EQ(find(above)->Frame, (Rect{100, 80, 204, 104}));
  EXPECT_EQ(find(below)->Frame, (Rect{50, 50, 400, 300}));
  EXPECT_EQ(find(hidden), windows.end());  // never mapped
  EXPECT_EQ(find(menu), windows.end());    // override-redirect: a menu, a tooltip

  XRaiseWindow(d, below);
  XSync(d, False);
  const std::vector<AreaSelection::CandidateWindow> raised = DesktopWindowsX11::List(nullptr);
  EXPECT_LT(in(raised, below), in(raised, above));
}

}  // namespace
}  // namespace quorvane
