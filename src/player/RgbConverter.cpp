/*
 * Converts a rectangle of canvas rows to XRGB words, choosing the unpacking by the bit depth given
 * at construction. The constructor copies the colour table, which only the 4 and 8 bit cases read,
 * and the whole-canvas overload calls the rectangle one with a tightly packed buffer.
 */
#include "player/RgbConverter.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quorvane {

RgbConverter::RgbConverter(int32_t bitsPerPixel, const std::vector<uint32_t>& colours) : bits_(bitsPerPixel) {
  // Entries beyond the given colours stay 0, so such an index shows black; with 256 slots every
  // byte is a valid index.
  std::copy_n(colours.begin(), std::min<size_t>(colours.size(), 256), table_);
}

uint32_t RgbConverter::FromRgb555(uint16_t v) {
  const uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
  // Repeating the top bits maps the full range: 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 =
  // 132. Bit 15 is ignored.
  return ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
}

void RgbConverter::Convert(const FrameCanvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* out,
                           int32_t outPitch) const {
  for (int32_t row = 0; row < h; ++row) {
    const uint8_t* src = canvas.Row(y + row);
    uint32_t* dst = out + static_cast<size_t>(row) * outPitch;
    switch (bits_) {
      case 32:
        if constexpr (std::endian::native == std::endian::little) {
          // Blue, green, red, pad in memory is 0xPPRRGGBB read as one word.
          for (int32_t i = 0; i < w; ++i) {
            uint32_t v;
            // memcpy because a byte pointer need not be aligned for a 32-bit read.
            std::memcpy(&v, src + 4 * static_cast<size_t>(x + i), 4);
            dst[i] = v & 0x00FFFFFFu;
          }
        } else {
          for (int32_t i = 0; i < w; ++i) {
            const uint8_t* p = src + 4 * (x + i);
            dst[i] = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
          }
        }
        break;
      case 16:
        for (int32_t i = 0; i < w; ++i) {
          const uint8_t* p = src + 2 * (x + i);
          dst[i] = FromRgb555(static_cast<uint16_t>(p[0] | p[1] << 8));
        }
        break;
      case 8:
        for (int32_t i = 0; i < w; ++i) dst[i] = table_[src[x + i]];
        break;
      case 4:
        for (int32_t i = 0; i < w; ++i) {
          const int32_t c = x + i;
          const uint8_t byte = src[c / 2];
          // Parity is that of the canvas column, not of i, so a rectangle may start mid-byte:
          // column 3 is the low nibble of byte 1.
          dst[i] = table_[c % 2 ? byte & 0x0F : byte >> 4];  // the left pixel is the high nibble
        }
        break;
    }
  }
}

std::vector<uint32_t> RgbConverter::Convert(const FrameCanvas& canvas) const {
  std::vector<uint32_t> out(static_cast<size_t>(canvas.Width()) * canvas.Height());
  Convert(canvas, 0, 0, canvas.Width(), canvas.Height(), out.data(), canvas.Width());
  return out;
}

}  // namespace quorvane
