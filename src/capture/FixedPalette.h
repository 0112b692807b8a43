#pragma once
// The colour tables of 4- and 8-bit recordings. The screen's own colours are never asked for:
// each depth has one fixed table, stored in every recording of that depth, and every grab maps a
// pixel to the table's nearest entry through a lookup indexed by the pixel's RGB555 value, so the
// stored table and the indices always agree.
//
//  16 entries: the standard VGA colours (black, the dark colours, light grey, dark grey, the
//              bright colours, white).
//  256 entries: 0-15 the VGA colours; 16-231 a 6x6x6 cube with the levels 0, 51, 102, 153, 204,
//              255 (index 16 + 36r + 6g + b); 232-255 greys 8, 18, ..., 238.
//
// Nearest means the least squared distance in RGB to the RGB555 value widened to 8 bits
// ((v << 3) | (v >> 2)); ties go to the lower index, so black is always index 0.
#include <array>
#include <cstdint>
#include <vector>

namespace quorvane {

class FixedPalette {
 public:
  // The table of a 4- or 8-bit recording; built once, shared, never changed.
  static const FixedPalette& ForDepth(int32_t bitsPerPixel);

  int32_t Entries() const { return static_cast<int32_t>(colours_.size()); }
  // 0x00RRGGBB of an entry.
  uint32_t Colour(int32_t index) const { return colours_[index]; }
  // Writes the DibHeader's colour table: Entries() times blue, green, red, zero.
  void FillColourTable(uint8_t* out) const;

  // The entry nearest to a pixel given as RGB555 (red in bits 14-10).
  uint8_t IndexOf555(uint16_t rgb555) const { return lookup_[rgb555 & 0x7FFF]; }
  const uint8_t* Lookup555() const { return lookup_.data(); }

  static uint16_t ToRgb555(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<uint16_t>(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
  }

 private:
  explicit FixedPalette(std::vector<uint32_t> colours);
  std::vector<uint32_t> colours_;
  std::array<uint8_t, 32768> lookup_{};
};

}  // namespace quorvane
