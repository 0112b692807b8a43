// quorvane-scene-x11: paints known pictures on the root window of $DISPLAY for the end-to-end
// tests. Reads one command a line from stdin and answers "done" once the server has it:
//   primary | gradient | fill RRGGBB | square K | window X Y W H | close | quit
// (square K: the picture of the Wayland tests' moving square at step K, for the benchmarks.
// window: maps a top-level window at X,Y of W x H pixels, without border, and answers its id
// instead of "done"; it shows WindowPattern from its own corner. close: destroys it.)
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/x11/RootPainterX11.h"
#include "platform/x11/ScenePattern.h"

int main() {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "quorvane-scene-x11: cannot open the display\n");
    return 1;
  }
  Window window = 0;
  std::string command;
  while (std::cin >> command) {
    if (command == "quit") break;
    try {
      if (command == "primary") {
        quorvane::test::RootPainterX11::Paint(dpy, quorvane::test::PrimaryPattern);
      } else if (command == "gradient") {
        quorvane::test::RootPainterX11::Paint(dpy, quorvane::test::GradientPattern);
      } else if (command == "fill") {
        std::string hex;
        std::cin >> hex;
        const uint32_t rgb = static_cast<uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
        quorvane::test::RootPainterX11::Paint(dpy, [rgb](int, int) { return rgb; });
      } else if (command == "square") {
        int k = 0;
        std::cin >> k;
        const int left = 200 + 150 * k;
        quorvane::test::RootPainterX11::Paint(dpy, [left](int x, int y) {
          return x >= left && x < left + 100 && y >= 400 && y < 500 ? 0xE0C020u : 0x204060u;
        });
      } else if (command == "window") {
        int x = 0, y = 0, w = 0, h = 0;
        std::cin >> x >> y >> w >> h;
        window = quorvane::test::RootPainterX11::ShowWindow(dpy, x, y, w, h, quorvane::test::WindowPattern);
        std::cout << window << std::endl;
        continue;
      } else if (command == "close") {
        if (window != 0) XDestroyWindow(dpy, window);
        window = 0;
        XSync(dpy, False);
      } else {
        std::fprintf(stderr, "quorvane-scene-x11: unknown command %s\n", command.c_str());
        return 2;
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "quorvane-scene-x11: %s\n", e.what());
      return 1;
    }
    std::cout << "done" << std::endl;
  }
  XCloseDisplay(dpy);
  return 0;
}
