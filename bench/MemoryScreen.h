#pragma once
// A 32-bit screen held in memory, so that benchmarks measure the scanner and the emission rather
// than a display server: a grab is a row copy.
#include <cstdint>
#include <cstring>
#include <vector>

#include "capture/ScreenSource.h"

namespace quorvane::bench {

class MemoryScreen : public ScreenSource {
 public:
  MemoryScreen(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w) * h * 4, 0) {}
  Rect Open() override { return Rect{0, 0, width, height}; }
  void QueryPalette(int32_t, uint8_t*) override {}
  void GrabRect(const Rect& area, int32_t, uint8_t* bits, bool) override {
    for (int32_t r = 0; r < area.Height; ++r)
      std::memcpy(bits + size_t(r) * area.Width * 4, pixels.data() + (size_t(area.Top + r) * width + area.Left) * 4,
                  size_t(area.Width) * 4);
  }
  Point PointerPosition() override { return Point{}; }

  // Text-like content: mostly a flat background with short runs of darker pixels.
  void PaintText(int32_t x0, int32_t y0, int32_t w, int32_t h, uint32_t seed) {
    for (int32_t y = y0; y < y0 + h; ++y)
      for (int32_t x = x0; x < x0 + w; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const bool ink = (y % 16) < 11 && (seed >> 28) < 5;
        const uint32_t bgr = ink ? 0x202020u + (seed & 0x0F0F0F) : 0xF0F0F0u;
        std::memcpy(pixels.data() + (size_t(y) * width + x) * 4, &bgr, 4);
      }
  }

  int32_t width, height;
  std::vector<uint8_t> pixels;
};

}  // namespace quorvane::bench
