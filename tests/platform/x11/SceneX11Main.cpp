// quorvane-scene-x11: paints known pictures on the root window of $DISPLAY for the end-to-end
// tests. Reads one command a line from stdin and answers "done" once the server has it:
//   primary | gradient | fill RRGGBB | quit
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
