#pragma once
// An independent capture of the whole root window in a recording's row format, made the slow and
// obvious way (XGetImage, XGetPixel, per-pixel arithmetic) to check the grabber and the recorder
// against. Only the colour table's nearest-entry lookup is shared, since it defines the indices.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "capture/FixedPalette.h"

namespace quorvane::test {

class ReferenceCaptureX11 {
 public:
  // The colour of a pixel value: each channel scaled to 0..255 and rounded.
  static uint32_t ColourOf(Visual* v, unsigned long pixel) {
    auto get = [&](unsigned long mask) -> uint32_t {
      const int shift = std::countr_zero(mask);
      const unsigned long top = mask >> shift;
      return static_cast<uint32_t>(std::lround(double((pixel & mask) >> shift) * 255.0 / double(top)));
    };
    return get(v->red_mask) << 16 | get(v->green_mask) << 8 | get(v->blue_mask);
  }

  // Rows of ((width * bits + 31) / 32) * 4 bytes, top row first.
  static std::vector<uint8_t> Capture(Display* dpy, int bits) {
    const int screen = DefaultScreen(dpy);
    Visual* visual = DefaultVisual(dpy, screen);
    const int width = DisplayWidth(dpy, screen), height = DisplayHeight(dpy, screen);
    XImage* image = XGetImage(dpy, RootWindow(dpy, screen), 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) throw std::runtime_error("XGetImage of the root window failed");
    const size_t stride = static_cast<size_t>((width * bits + 31) / 32) * 4;
    std::vector<uint8_t> out(stride * height, 0);
    for (int y = 0; y < height; ++y) {
      uint8_t* row = out.data() + stride * y;
      for (int x = 0; x < width; ++x) {
        const uint32_t c = ColourOf(visual, XGetPixel(image, x, y));
        const uint8_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
        const uint16_t rgb555 = static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
        switch (bits) {
          case 32: row[4 * x] = b, row[4 * x + 1] = g, row[4 * x + 2] = r, row[4 * x + 3] = 0; break;
          case 16: row[2 * x] = static_cast<uint8_t>(rgb555), row[2 * x + 1] = static_cast<uint8_t>(rgb555 >> 8); break;
          case 8: row[x] = FixedPalette::ForDepth(8).IndexOf555(rgb555); break;
          default: row[x / 2] |= static_cast<uint8_t>(FixedPalette::ForDepth(4).IndexOf555(rgb555) << (x % 2 ? 0 : 4));
        }
      }
    }
    XDestroyImage(image);
    return out;
  }
};

}  // namespace quorvane::test
