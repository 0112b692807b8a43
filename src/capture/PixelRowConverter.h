#pragma once
// Turns rows of a TrueColor screen image (any channel masks, 2, 3 or 4 bytes a pixel, either byte
// order) into the bitmap rows of a recording: 32 bits blue, green, red, zero; 16 bits RGB555 with
// bit 15 clear; 8 and 4 bits indices of the fixed colour table. Pad bits are always zero, and a
// pixel's output depends on that pixel alone, so a slice of a row converts to the slice of the
// converted row.
#include <cstdint>
#include <vector>

namespace quorvane {

struct SourcePixelFormat {
  int32_t BytesPerPixel = 4;  // 2, 3 or 4
  uint32_t RedMask = 0xFF0000;
  uint32_t GreenMask = 0x00FF00;
  uint32_t BlueMask = 0x0000FF;
  bool MostSignificantFirst = false;  // the image's byte order
};

class PixelRowConverter {
 public:
  // Throws std::invalid_argument for a format it cannot read or a depth other than 4, 8, 16, 32.
  PixelRowConverter(const SourcePixelFormat& source, int32_t bitsPerPixel);

  // Reads `pixels` source pixels and writes RowStride(pixels * bitsPerPixel) bytes to `out`.
  void ConvertRow(const uint8_t* in, int32_t pixels, uint8_t* out) const;

 private:
  struct Channel {
    int shift = 0;               // of the mask's lowest bit
    uint32_t mask = 0;           // after the shift
    std::vector<uint8_t> widen;  // masked value -> 0..255
  };
  static Channel MakeChannel(uint32_t mask);
  uint32_t ReadPixel(const uint8_t* p) const;
  // The 8-bit red, green and blue of one source pixel value.
  void Channels(uint32_t pixel, uint8_t& red, uint8_t& green, uint8_t& blue) const;
  uint16_t Rgb555(uint32_t pixel) const;

  SourcePixelFormat source_;
  int32_t bits_;
  bool fastXrgb_;  // 4 bytes, least significant first, red 0xFF0000, green 0xFF00, blue 0xFF
  Channel red_, green_, blue_;
  const uint8_t* lookup555_ = nullptr;  // the colour table's nearest-entry lookup at 4 and 8 bits
};

}  // namespace quorvane
