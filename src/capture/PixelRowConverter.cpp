#include "capture/PixelRowConverter.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUORVANE_PIXELS_SSE2 1
#endif

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

#include "capture/FixedPalette.h"
#include "util/RowStride.h"

namespace quorvane {

// For the mask 0x07E0 the shift is 5, the shifted mask 0x3F and the table 64 entries long; the
// value 32 widens to (32 * 255 + 31) / 63 = 130.
PixelRowConverter::Channel PixelRowConverter::MakeChannel(uint32_t mask) {
  if (mask == 0) throw std::invalid_argument("screen format has an empty colour channel");
  Channel c;
  c.shift = std::countr_zero(mask);
  c.mask = mask >> c.shift;
  const int width = std::bit_width(c.mask);
  // Fewer set bits than the width means a hole in the mask: 0x5 has two bits set over a width of
  // 3. The limit of 16 bits keeps the table at 65536 entries or fewer and the product below within
  // 32 bits.
  if (std::popcount(c.mask) != width || width > 16)
    throw std::invalid_argument("screen format has an unusable colour mask");
  c.widen.resize(size_t{1} << width);
  const uint32_t top = c.mask;
  // Adding half the divisor rounds to the nearest value; 0 maps to 0 and the full mask to 255.
  for (uint32_t v = 0; v <= top; ++v) c.widen[v] = static_cast<uint8_t>((v * 255 + top / 2) / top);
  return c;
}

PixelRowConverter::PixelRowConverter(const SourcePixelFormat& source, int32_t bitsPerPixel)
    : source_(source), bits_(bitsPerPixel) {
  if (source.BytesPerPixel < 2 || source.BytesPerPixel > 4)
    throw std::invalid_argument("screen format has " + std::to_string(source.BytesPerPixel) + " bytes per pixel");
  if (bits_ != 4 && bits_ != 8 && bits_ != 16 && bits_ != 32)
    throw std::invalid_argument("no bitmap rows of " + std::to_string(bits_) + " bits per pixel");
  red_ = MakeChannel(source.RedMask);
  green_ = MakeChannel(source.GreenMask);
  blue_ = MakeChannel(source.BlueMask);
  // With three full 8-bit masks the widening tables map each value to itself, which is why the
  // direct path can do without them.
  fastXrgb_ = source.BytesPerPixel == 4 && !source.MostSignificantFirst && source.RedMask == 0xFF0000 &&
              source.GreenMask == 0xFF00 && source.BlueMask == 0xFF;
  // Points into the shared table, which is a static and so is neither owned nor freed here.
  if (bits_ <= 8) lookup555_ = FixedPalette::ForDepth(bits_).Lookup555();
}

uint32_t PixelRowConverter::ReadPixel(const uint8_t* p) const {
  uint32_t v = 0;
  const int n = source_.BytesPerPixel;
  // The bytes 0x12 0x34 read as 0x1234 when the most significant comes first, otherwise as 0x3412.
  if (source_.MostSignificantFirst)
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  else
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void PixelRowConverter::Channels(uint32_t pixel, uint8_t& red, uint8_t& green, uint8_t& blue) const {
  red = red_.widen[(pixel >> red_.shift) & red_.mask];
  green = green_.widen[(pixel >> green_.shift) & green_.mask];
  blue = blue_.widen[(pixel >> blue_.shift) & blue_.mask];
}

uint16_t PixelRowConverter::Rgb555(uint32_t pixel) const {
  uint8_t r, g, b;
  Channels(pixel, r, g, b);
  return FixedPalette::ToRgb555(r, g, b);
}

void PixelRowConverter::ConvertRow(const uint8_t* in, int32_t pixels, uint8_t* out) const {
  const int32_t stride = RowStride(pixels * bits_);
  if (stride == 0) return;
  std::memset(out + stride - 4, 0, 4);  // the last word's pad bits
  const int step = source_.BytesPerPixel;

  if (fastXrgb_) {
    // The common 24-bit layout: blue, green, red, unused byte, least significant first.
    switch (bits_) {
      case 32: {
        // Whole words with the unused byte masked off: several pixels a step where the compiler
        // can (a changing screen converts every band's rows).
        int32_t i = 0;
#ifdef QUORVANE_PIXELS_SSE2
        const __m128i keep = _mm_set1_epi32(0x00FFFFFF);
        for (; i + 4 <= pixels; i += 4, in += 16, out += 16)
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                           _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), keep));
#endif
        for (; i < pixels; ++i, in += 4, out += 4) {
          out[0] = in[0];
          out[1] = in[1];
          out[2] = in[2];
          out[3] = 0;
        }
        return;
      }
      case 16:
        for (int32_t i = 0; i < pixels; ++i, in += 4, out += 2) {
          const uint16_t v = FixedPalette::ToRgb555(in[2], in[1], in[0]);
          out[0] = static_cast<uint8_t>(v);
          out[1] = static_cast<uint8_t>(v >> 8);
        }
        return;
      case 8:
        for (int32_t i = 0; i < pixels; ++i, in += 4) *out++ = lookup555_[FixedPalette::ToRgb555(in[2], in[1], in[0])];
        return;
      default:
        for (int32_t i = 0; i < pixels; i += 2, in += 8) {
          const uint8_t left = lookup555_[FixedPalette::ToRgb555(in[2], in[1], in[0])];
          const uint8_t right = i + 1 < pixels ? lookup555_[FixedPalette::ToRgb555(in[6], in[5], in[4])] : 0;
          *out++ = static_cast<uint8_t>(left << 4 | right);
        }
        return;
    }
  }

  switch (bits_) {
    case 32:
      for (int32_t i = 0; i < pixels; ++i, in += step, out += 4) {
        uint8_t r, g, b;
        Channels(ReadPixel(in), r, g, b);
        out[0] = b;
        out[1] = g;
        out[2] = r;
        out[3] = 0;
      }
      return;
    case 16:
      for (int32_t i = 0; i < pixels; ++i, in += step, out += 2) {
        const uint16_t v = Rgb555(ReadPixel(in));
        out[0] = static_cast<uint8_t>(v);
        out[1] = static_cast<uint8_t>(v >> 8);
      }
      return;
    case 8:
      for (int32_t i = 0; i < pixels; ++i, in += step) *out++ = lookup555_[Rgb555(ReadPixel(in))];
      return;
    default:
      for (int32_t i = 0; i < pixels; i += 2, in += 2 * step) {
        const uint8_t left = lookup555_[Rgb555(ReadPixel(in))];
        const uint8_t right = i + 1 < pixels ? lookup555_[Rgb555(ReadPixel(in + step))] : 0;
        *out++ = static_cast<uint8_t>(left << 4 | right);
      }
      return;
  }
}

}  // namespace quorvane
