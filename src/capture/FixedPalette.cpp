/*
 * Builds the fixed tables of 4 and 8 bits and, for each, a lookup from all 32768 RGB555 values to
 * the nearest entry. The constructor does the whole search once, so mapping a pixel afterwards is
 * a single array read. ForDepth keeps the two shared instances as local statics, which C++
 * initialises once even if several threads arrive together.
 */
#include "capture/FixedPalette.h"

#include <stdexcept>
#include <string>

namespace quorvane {

namespace {

const uint32_t vgaColours[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

std::vector<uint32_t> Vga() { return std::vector<uint32_t>(vgaColours, vgaColours + 16); }

std::vector<uint32_t> VgaCubeGreys() {
  std::vector<uint32_t> colours = Vga();
  // Blue runs fastest: r = 1, g = 2, b = 3 lands at 16 + 36 + 12 + 3 = 67 with the colour
  // 0x336699.
  for (uint32_t r = 0; r < 6; ++r)
    for (uint32_t g = 0; g < 6; ++g)
      for (uint32_t b = 0; b < 6; ++b) colours.push_back((r * 51) << 16 | (g * 51) << 8 | (b * 51));
  for (uint32_t i = 0; i < 24; ++i) {
    const uint32_t v = 8 + 10 * i;
    colours.push_back(v << 16 | v << 8 | v);
  }
  return colours;
}

// Repeating the top three bits at the bottom stretches 0..31 over the full 0..255: 31 gives 248 +
// 7 = 255, 16 gives 128 + 4 = 132.
int Widen5(int v) { return (v << 3) | (v >> 2); }

}  // namespace

FixedPalette::FixedPalette(std::vector<uint32_t> colours) : colours_(std::move(colours)) {
  for (int key = 0; key < 32768; ++key) {
    const int r = Widen5(key >> 10), g = Widen5((key >> 5) & 31), b = Widen5(key & 31);
    int best = 0;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so entry 0 is always accepted
    // first.
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < colours_.size(); ++i) {
      const int dr = r - static_cast<int>(colours_[i] >> 16);
      const int dg = g - static_cast<int>((colours_[i] >> 8) & 0xFF);
      const int db = b - static_cast<int>(colours_[i] & 0xFF);
      const int distance = dr * dr + dg * dg + db * db;
      // Strictly less keeps the first of equal entries: in the 256-colour table pure red stands at
      // 9 and again at 196, and 9 wins.
      if (distance < bestDistance) {
        bestDistance = distance;
        best = static_cast<int>(i);
      }
    }
    lookup_[key] = static_cast<uint8_t>(best);
  }
}

const FixedPalette& FixedPalette::ForDepth(int32_t bitsPerPixel) {
  // Each table is built on its first use only: the 256-entry lookup takes millions of steps.
  if (bitsPerPixel == 4) {
    static const FixedPalette sixteen(Vga());
    return sixteen;
  }
  if (bitsPerPixel == 8) {
    static const FixedPalette twoFiftySix(VgaCubeGreys());
    return twoFiftySix;
  }
  throw std::invalid_argument("no colour table at " + std::to_string(bitsPerPixel) + " bits per pixel");
}

// `out` needs room for 4 * Entries() bytes.
void FixedPalette::FillColourTable(uint8_t* out) const {
  for (uint32_t c : colours_) {
    *out++ = static_cast<uint8_t>(c);
    *out++ = static_cast<uint8_t>(c >> 8);
    *out++ = static_cast<uint8_t>(c >> 16);
    *out++ = 0;
  }
}

}  // namespace quorvane
