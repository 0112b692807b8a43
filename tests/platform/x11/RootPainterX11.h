#pragma once
// Paints a known picture as the root window's background on a TrueColor X screen, where it stays
// until painted over: with no other windows on a test server the whole screen shows it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace quorvane::test {

class RootPainterX11 {
 public:
  // The pixel value of an 8-bit-per-channel colour on the default visual (top bits kept).
  static unsigned long PixelOf(Visual* v, uint32_t rgb) {
    auto put = [](unsigned long mask, uint32_t c) -> unsigned long {
      const int shift = std::countr_zero(mask);
      const int width = std::popcount(mask);
      const unsigned long value = width >= 8 ? (c << (width - 8)) | (c >> (16 - width)) : c >> (8 - width);
      return (value << shift) & mask;
    };
    return put(v->red_mask, rgb >> 16 & 0xFF) | put(v->green_mask, rgb >> 8 & 0xFF) | put(v->blue_mask, rgb & 0xFF);
  }

  // A pixmap of `colourAt(x, y)` (0x00RRGGBB), w x h pixels.
  static Pixmap MakePixmap(Display* dpy, int width, int height, const std::function<uint32_t(int, int)>& colourAt) {
    const int screen = DefaultScreen(dpy);
    Visual* visual = DefaultVisual(dpy, screen);
    if (visual->c_class != TrueColor) throw std::runtime_error("the test screen is not TrueColor");
    const int depth = DefaultDepth(dpy, screen);
    const Window root = RootWindow(dpy, screen);
    XImage* image = XCreateImage(dpy, visual, depth, ZPixmap, 0, nullptr, width, height, 32, 0);
    image->data = static_cast<char*>(calloc(static_cast<size_t>(image->bytes_per_line) * height, 1));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) XPutPixel(image, x, y, PixelOf(visual, colourAt(x, y)));
    const Pixmap pixmap = XCreatePixmap(dpy, root, width, height, depth);
    GC gc = XCreateGC(dpy, pixmap, 0, nullptr);
    XPutImage(dpy, pixmap, gc, image, 0, 0, 0, 0, width, height);
    XFreeGC(dpy, gc);
    XDestroyImage(image);
    return pixmap;
  }

  // Maps a borderless top-level window at x, y showing `colourAt` from its own corner (the server
  // keeps the picture as its background), and waits for the server.
  static Window ShowWindow(Display* dpy, int x, int y, int width, int height,
                           const std::function<uint32_t(int, int)>& colourAt) {
    const Window root = DefaultRootWindow(dpy);
    const Window window = XCreateSimpleWindow(dpy, root, x, y, width, height, 0, 0, 0);
    const Pixmap pixmap = MakePixmap(dpy, width, height, colourAt);
    XSetWindowBackgroundPixmap(dpy, window, pixmap);
    XFreePixmap(dpy, pixmap);
    XStoreName(dpy, window, "quorvane-scene");
    XMapRaised(dpy, window);
    XSync(dpy, False);
    return window;
  }

  // Paints `colourAt(x, y)` (0x00RRGGBB) over the whole root window and waits for the server.
  static void Paint(Display* dpy, const std::function<uint32_t(int, int)>& colourAt) {
    const int screen = DefaultScreen(dpy);
    const Window root = RootWindow(dpy, screen);
    const Pixmap pixmap = MakePixmap(dpy, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen), colourAt);
    XSetWindowBackgroundPixmap(dpy, root, pixmap);
    XClearWindow(dpy, root);
    XFreePixmap(dpy, pixmap);  // the root keeps its own reference
    XSync(dpy, False);
  }
};

}  // namespace quorvane::test
