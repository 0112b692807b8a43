// The conversion of TrueColor screen rows to recording rows, and the fixed colour tables, checked
// against values worked out by hand and by brute force.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "capture/FixedPalette.h"
#include "capture/PixelRowConverter.h"
#include "util/RowStride.h"

namespace quorvane {
namespace {

struct FormatCase {
  const char* name;
  SourcePixelFormat format;
};

// Encodes 8-bit channels as a pixel of `f`: narrower channels keep the top bits, wider ones
// repeat the top bits below, so 255 stays full scale.
uint32_t Encode(const SourcePixelFormat& f, uint8_t r, uint8_t g, uint8_t b) {
  // The mask must be non-zero, because __builtin_ctz is undefined for zero, and its bits
  // contiguous, because one shift places the value. Ten bits turn 255 into 255 << 2 | 255 >> 6 =
  // 1023; five bits turn 0x33 into 0x33 >> 3 = 6.
  auto put = [](uint32_t mask, uint8_t v) {
    const int shift = __builtin_ctz(mask);
    const int width = __builtin_popcount(mask);
    const uint32_t value =
        width >= 8 ? uint32_t{v} << (width - 8) | uint32_t{v} >> (16 - width) : uint32_t{v} >> (8 - width);
    return (value << shift) & mask;
  };
  return put(f.RedMask, r) | put(f.GreenMask, g) | put(f.BlueMask, b);
}

// Writes exactly BytesPerPixel bytes, so packed three-byte pixels do not overwrite their
// neighbours. Pure red in four bytes, 0xFF0000, becomes 00 00 FF 00 with the least significant
// byte first and 00 FF 00 00 the other way round.
void Store(const SourcePixelFormat& f, uint32_t pixel, uint8_t* out) {
  for (int i = 0; i < f.BytesPerPixel; ++i) {
    const int byte = f.MostSignificantFirst ? f.BytesPerPixel - 1 - i : i;
    out[i] = static_cast<uint8_t>(pixel >> (8 * byte));
  }
}

const FormatCase formats[] = {
    {"xrgb8888", {4, 0xFF0000, 0x00FF00, 0x0000FF, false}},
    {"xbgr8888", {4, 0x0000FF, 0x00FF00, 0xFF0000, false}},
    {"xrgb8888 msb first", {4, 0xFF0000, 0x00FF00, 0x0000FF, true}},
    {"rgb888 packed", {3, 0xFF0000, 0x00FF00, 0x0000FF, false}},
    {"rgb565", {2, 0xF800, 0x07E0, 0x001F, false}},
    {"argb2101010", {4, 0x3FF00000, 0x000FFC00, 0x000003FF, false}},
};

// Colours whose channels are 0 or 255 survive every format unchanged, and each is a VGA colour.
struct Primary {
  uint8_t r, g, b;
  uint8_t vgaIndex;
};
const Primary primaries[] = {
    {0, 0, 0, 0},    {255, 0, 0, 9},    {0, 255, 0, 10},   {255, 255, 0, 11},
    {0, 0, 255, 12}, {255, 0, 255, 13}, {0, 255, 255, 14}, {255, 255, 255, 15},
};

// The entries taken run 0, 3, 6, 1, 4 and then repeat, so neighbouring pixels differ and one read
// from the wrong half of a byte is noticed. ExpectedPixel has to use the same index formula, or
// the two rows no longer describe the same picture.
std::vector<uint8_t> SourceRow(const SourcePixelFormat& f, int pixels) {
  std::vector<uint8_t> row(static_cast<size_t>(pixels) * f.BytesPerPixel);
  for (int i = 0; i < pixels; ++i) {
    const Primary& p = primaries[(i * 3 + i / 5) % 8];
    Store(f, Encode(f, p.r, p.g, p.b), row.data() + i * f.BytesPerPixel);
  }
  return row;
}

// Computed from the primary and not from the source bytes, so one value serves all formats. At 16
// bits red is 31 << 10 = 0x7C00. At 8 bits pure red also stands in the colour cube at 16 + 36 * 5
// = 196, but ties go to the lower index, hence 9.
uint32_t ExpectedPixel(int i, int bits) {
  const Primary& p = primaries[(i * 3 + i / 5) % 8];
  switch (bits) {
    case 32: return uint32_t{p.b} | uint32_t{p.g} << 8 | uint32_t{p.r} << 16;
    case 16: return (p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3);
    default: return p.vgaIndex;  // in both tables the VGA colours come first
  }
}

// At 4 bits the even pixel is the high half of its byte: pixel 40 is the upper half of byte 20.
// The 32-bit case also reads the fourth byte, so a non-zero filler fails the comparison.
uint32_t ReadPixel(const uint8_t* row, int i, int bits) {
  switch (bits) {
    case 32: return row[4 * i] | row[4 * i + 1] << 8 | row[4 * i + 2] << 16 | uint32_t(row[4 * i + 3]) << 24;
    case 16: return row[2 * i] | row[2 * i + 1] << 8;
    case 8: return row[i];
    default: return (row[i / 2] >> (i % 2 ? 0 : 4)) & 0xF;
  }
}

TEST(PixelRowConverter, EveryFormatGivesTheRowLayoutOfEachDepth) {
  for (const FormatCase& fc : formats) {
    for (int bits : {4, 8, 16, 32}) {
      SCOPED_TRACE(std::string(fc.name) + " at " + std::to_string(bits) + " bits");
      const int pixels = 41;  // leaves pad bits at every depth below 32
      const std::vector<uint8_t> in = SourceRow(fc.format, pixels);
      const int32_t stride = RowStride(pixels * bits);
      // The 0xAB fill makes pad bits that were never written show up as non-zero, and the eight
      // extra bytes reveal a write past the stride.
      std::vector<uint8_t> out(stride + 8, 0xAB);
      PixelRowConverter(fc.format, bits).ConvertRow(in.data(), pixels, out.data());
      for (int i = 0; i < pixels; ++i)
        ASSERT_EQ(ReadPixel(out.data(), i, bits), ExpectedPixel(i, bits)) << "pixel " << i;
      // Pad bits are zero, and nothing beyond the row is touched.
      const int usedBits = pixels * bits;
      // At 4 bits per pixel 164 of 192 bits are used, which leaves 28 pad bits; 8 leaves 24, 16
      // leaves 16, and at 32 the loop does not run.
      for (int bit = usedBits; bit < stride * 8; ++bit) {
        const int byte = bit / 8;
        // At 4 bits the row ends inside a byte, so bits count from the high end: bit 164 is in
        // byte 20 with shift 3, the top of the unused low half. At 8 and 16 bits the padding is
        // whole bytes and the order does not matter.
        const int shift = bits == 4 ? 7 - bit % 8 : bit % 8;
        EXPECT_EQ((out[byte] >> shift) & 1, 0) << "pad bit " << bit;
      }
      for (int i = stride; i < stride + 8; ++i) EXPECT_EQ(out[i], 0xAB);
    }
  }
}

TEST(PixelRowConverter, MidToneChannelsAtSixteenAndThirtyTwoBits) {
  // 0x336699 on a 24-bit screen: 32 bits keeps it, 16 bits keeps the top five bits of each.
  const SourcePixelFormat xrgb{4, 0xFF0000, 0x00FF00, 0x0000FF, false};
  const SourcePixelFormat xbgr{4, 0x0000FF, 0x00FF00, 0xFF0000, false};
  for (const SourcePixelFormat& f : {xrgb, xbgr}) {
    uint8_t in[4];
    Store(f, Encode(f, 0x33, 0x66, 0x99), in);
    uint8_t out32[4], out16[4], out8[4];
    PixelRowConverter(f, 32).ConvertRow(in, 1, out32);
    PixelRowConverter(f, 16).ConvertRow(in, 1, out16);
    PixelRowConverter(f, 8).ConvertRow(in, 1, out8);
    EXPECT_EQ(std::vector<uint8_t>(out32, out32 + 4), (std::vector<uint8_t>{0x99, 0x66, 0x33, 0x00}));
    const uint16_t v = (0x33 >> 3) << 10 | (0x66 >> 3) << 5 | (0x99 >> 3);
    EXPECT_EQ(out16[0] | out16[1] << 8, v);
    // The cube's levels are multiples of 51, so the channels are levels 1, 2 and 3 and the index
    // is 67.
    EXPECT_EQ(out8[0], 16 + 36 * 1 + 6 * 2 + 3);  // the cube's (51, 102, 153)
  }
  // A 565 screen widens its channels before they are cut to 555: 0x1F red is full red.
  const SourcePixelFormat rgb565{2, 0xF800, 0x07E0, 0x001F, false};
  // Low byte first, this is 0xF800. Shifting the five red bits up to eight without refilling the
  // low ones would give 248 instead of 255.
  const uint8_t in[2] = {0x00, 0xF8};
  uint8_t out[4];
  PixelRowConverter(rgb565, 32).ConvertRow(in, 1, out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0, 0, 255, 0}));
}

TEST(PixelRowConverter, ASliceAtAWordBoundaryIsTheSliceOfTheFullRow) {
  std::mt19937 random(7);
  const SourcePixelFormat f{4, 0xFF0000, 0x00FF00, 0x0000FF, false};
  const int width = 1366;
  std::vector<uint8_t> in(width * 4);
  for (auto& b : in) b = static_cast<uint8_t>(random());
  for (int bits : {4, 8, 16, 32}) {
    PixelRowConverter converter(f, bits);
    std::vector<uint8_t> full(RowStride(width * bits));
    converter.ConvertRow(in.data(), width, full.data());
    // Slices start at a multiple of this (8, 4, 2 or 1 pixels), because only there does a column
    // begin on a 32-bit word of the output row.
    const int perWord = 32 / bits;
    for (int left : {0, perWord, 5 * perWord, 1360 / perWord * perWord}) {
      for (int right : {left + perWord, left + 4 * perWord, width}) {
        if (right > width) continue;
        const int w = right - left;
        std::vector<uint8_t> part(RowStride(w * bits));
        converter.ConvertRow(in.data() + left * 4, w, part.data());
        // RowStride rounds nothing up here, since the columns before left fill whole words: 40
        // pixels at 4 bits are 160 bits, or 20 bytes.
        const int offset = RowStride(left * bits);
        ASSERT_EQ(part, std::vector<uint8_t>(full.begin() + offset, full.begin() + offset + part.size()))
            << bits << " bits, columns " << left << " to " << right;
      }
    }
  }
}

TEST(PixelRowConverter, RefusesWhatItCannotRead) {
  EXPECT_THROW(PixelRowConverter(SourcePixelFormat{1, 0xE0, 0x1C, 0x03, false}, 32), std::invalid_argument);
  EXPECT_THROW(PixelRowConverter(SourcePixelFormat{4, 0xFF0000, 0, 0xFF, false}, 32), std::invalid_argument);
  // This red mask has a gap between its two runs of bits and also overlaps the green one.
  EXPECT_THROW(PixelRowConverter(SourcePixelFormat{4, 0xF0F000, 0xFF00, 0xFF, false}, 32), std::invalid_argument);
  EXPECT_THROW(PixelRowConverter(SourcePixelFormat{}, 24), std::invalid_argument);
}

TEST(FixedPalette, TablesHoldTheDocumentedColours) {
  const FixedPalette& sixteen = FixedPalette::ForDepth(4);
  const FixedPalette& full = FixedPalette::ForDepth(8);
  ASSERT_EQ(sixteen.Entries(), 16);
  ASSERT_EQ(full.Entries(), 256);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(full.Colour(i), sixteen.Colour(i));
  EXPECT_EQ(sixteen.Colour(0), 0x000000u);
  EXPECT_EQ(sixteen.Colour(7), 0xC0C0C0u);
  EXPECT_EQ(sixteen.Colour(8), 0x808080u);
  EXPECT_EQ(sixteen.Colour(15), 0xFFFFFFu);
  EXPECT_EQ(full.Colour(16 + 36 * 5 + 6 * 2 + 1), 0xFF6633u);
  EXPECT_EQ(full.Colour(232), 0x080808u);
  EXPECT_EQ(full.Colour(255), 0xEEEEEEu);

  std::vector<uint8_t> table(16 * 4);
  sixteen.FillColourTable(table.data());
  // Table entries are four bytes, blue, green, red and zero, while Colour returns red in the
  // highest of its three bytes.
  EXPECT_EQ(std::vector<uint8_t>(table.begin() + 9 * 4, table.begin() + 10 * 4), (std::vector<uint8_t>{0, 0, 0xFF, 0}));
  EXPECT_EQ(std::vector<uint8_t>(table.begin() + 3 * 4, table.begin() + 4 * 4),
            (std::vector<uint8_t>{0, 0x80, 0x80, 0}));
}

TEST(FixedPalette, LookupIsTheNearestEntryWithTiesToTheLowerIndex) {
  for (int bits : {4, 8}) {
    const FixedPalette& palette = FixedPalette::ForDepth(bits);
    for (int key = 0; key < 32768; key += 7) {
      auto widen = [](int v) { return (v << 3) | (v >> 2); };
      const int r = widen(key >> 10), g = widen((key >> 5) & 31), b = widen(key & 31);
      int best = -1, bestDistance = 0;
      for (int i = 0; i < palette.Entries(); ++i) {
        const uint32_t c = palette.Colour(i);
        const int dr = r - int(c >> 16), dg = g - int((c >> 8) & 0xFF), db = b - int(c & 0xFF);
        const int d = dr * dr + dg * dg + db * db;
        if (best < 0 || d < bestDistance) best = i, bestDistance = d;
      }
      ASSERT_EQ(palette.IndexOf555(static_cast<uint16_t>(key)), best) << bits << " bits, key " << key;
    }
    EXPECT_EQ(palette.IndexOf555(0), 0);
    // In the 8-bit table white stands at 15 and again at the end of the cube, 231; the tie rule
    // picks 15.
    EXPECT_EQ(palette.IndexOf555(0x7FFF), 15);
  }
  EXPECT_THROW(FixedPalette::ForDepth(16), std::invalid_argument);
}

}  // namespace
}  // namespace quorvane
