/*
 * Rebuilds blocks of a frame's packet from a complete picture and paints the requested areas over
 * in the rebuilt rows. The constructor settles the pixel value that stands for black, Touches
 * tells a caller whether a block meets an area, and AppendBlock copies the rows and covers them
 * through PixelAt and SetPixel. The picture is read but not altered, so it can go on serving as
 * the uncovered state for later frames.
 */
#include "edit/AreaCover.h"

#include <algorithm>
#include <utility>

#include "util/RowStride.h"

namespace quorvane {

namespace {

uint32_t PixelAt(const uint8_t* row, int32_t x, int32_t bits) {
  switch (bits) {
    case 4: return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
    case 8: return row[x];
    case 16: return static_cast<uint32_t>(row[2 * x] | (row[2 * x + 1] << 8));
    default:
      return static_cast<uint32_t>(row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16) |
                                   (static_cast<uint32_t>(row[4 * x + 3]) << 24));
  }
}

// At 4 bits two pixels share a byte and the neighbour's nibble has to survive: writing 5 at x = 3
// over 0xA7 gives 0xA5.
void SetPixel(uint8_t* row, int32_t x, int32_t bits, uint32_t v) {
  switch (bits) {
    case 4:
      row[x / 2] = x % 2 == 0 ? static_cast<uint8_t>((row[x / 2] & 0x0F) | (v << 4))
                              : static_cast<uint8_t>((row[x / 2] & 0xF0) | (v & 0x0F));
      break;
    case 8: row[x] = static_cast<uint8_t>(v); break;
    case 16:
      row[2 * x] = static_cast<uint8_t>(v);
      row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      break;
    default:
      for (int i = 0; i < 4; ++i) row[4 * x + i] = static_cast<uint8_t>(v >> (8 * i));
  }
}

}  // namespace

AreaCover::AreaCover(std::vector<EditArea> areas, AreaFill fill, const std::vector<uint32_t>& colours)
    : areas_(std::move(areas)), fill_(fill) {
  int best = 1 << 30;
  for (size_t i = 0; i < colours.size(); ++i) {
    const uint32_t c = colours[i];
    const int level =
        static_cast<int>((c >> 16) & 0xFF) + static_cast<int>((c >> 8) & 0xFF) + static_cast<int>(c & 0xFF);
    // The strict comparison lets the first of equally dark entries win; an empty table leaves
    // black_ at 0.
    if (level < best) best = level, black_ = static_cast<uint32_t>(i);
  }
}

bool AreaCover::Touches(const RegionBlock& b) const {
  for (const EditArea& a : areas_)
    if (b.Left < a.Right() && a.X < b.Right && b.Top < a.Bottom() && a.Y < b.Bottom) return true;
  return false;
}

void AreaCover::AppendBlock(const FrameCanvas& picture, const RegionBlock& b, bool cover,
                            std::vector<uint8_t>& packet) const {
  const int32_t bits = picture.BitsPerPixel();
  const size_t stride = static_cast<size_t>(RowStride((b.Right - b.Left) * bits));
  const size_t column = static_cast<size_t>(RowStride(b.Left * bits));
  // The pad of a row's last word can hold picture pixels too, so covering runs to the word's end:
  // at 8 bits a block from 4 to 10 has a stride of 8 and wordRight is 12.
  const int32_t wordRight = b.Left + static_cast<int32_t>(stride) * 8 / bits;
  size_t at = packet.size();
  packet.resize(at + RegionBlock::HeadSize + stride * static_cast<size_t>(b.Bottom - b.Top));
  b.Encode(packet.data() + at);
  at += RegionBlock::HeadSize;
  for (int32_t y = b.Top; y < b.Bottom; ++y, at += stride) {
    uint8_t* row = packet.data() + at;
    std::copy_n(picture.Row(y) + column, stride, row);
    if (!cover) continue;
    for (const EditArea& a : areas_) {
      if (y < a.Y || y >= a.Bottom()) continue;
      const int32_t from = std::max(a.X, b.Left), to = std::min(a.Right(), wordRight);
      for (int32_t x = from; x < to; ++x) {
        uint32_t v = black_;
        if (fill_ == AreaFill::Pixelate) {
          // Cells are counted from the area's corner: x = 45 in an area at X = 10 samples column
          // 42. The sample comes from the picture because that corner may lie outside this block.
          const int32_t sx = a.X + (x - a.X) / CellSize * CellSize;
          const int32_t sy = a.Y + (y - a.Y) / CellSize * CellSize;
          v = PixelAt(picture.Row(sy), sx, bits);
        }
        SetPixel(row, x - b.Left, bits, v);
      }
    }
  }
}

}  // namespace quorvane
