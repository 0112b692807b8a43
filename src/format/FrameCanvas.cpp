#include "format/FrameCanvas.h"

#include <cstring>
#include <string>

#include "format/RecordingFormatError.h"
#include "util/RowStride.h"

namespace quorvane {

FrameCanvas::FrameCanvas(int32_t width, int32_t height, int32_t bitsPerPixel)
    : width_(width),
      height_(height),
      bits_(bitsPerPixel),
      stride_(RowStride(width * bitsPerPixel)),
      pixels_(static_cast<size_t>(stride_) * static_cast<size_t>(height)) {}

void FrameCanvas::Clear() { std::memset(pixels_.data(), 0, pixels_.size()); }

namespace {
std::string Describe(size_t index, const RegionBlock& b) {
  return "region " + std::to_string(index) + " (Left " + std::to_string(b.Left) + ", Top " + std::to_string(b.Top) +
         ", Right " + std::to_string(b.Right) + ", Bottom " + std::to_string(b.Bottom) + ")";
}
}  // namespace

void FrameCanvas::Parse(int32_t width, int32_t height, int32_t bits, const uint8_t* data, size_t size,
                        std::vector<RegionBlock>& blocks, std::vector<size_t>& offsets) {
  blocks.clear();
  offsets.clear();
  const int32_t pixelsPerWord = 32 / bits;
  size_t pos = 0;
  while (pos < size) {
    const size_t index = blocks.size();
    if (size - pos < static_cast<size_t>(RegionBlock::HeadSize))
      throw RecordingFormatError("packet ends inside the head of region " + std::to_string(index) + " (" +
                                 std::to_string(size - pos) + " bytes left)");
    const RegionBlock b = RegionBlock::Decode(data + pos);
    if (b.Left < 0 || b.Left >= b.Right || b.Right > width || b.Top < 0 || b.Top >= b.Bottom || b.Bottom > height)
      throw RecordingFormatError(Describe(index, b) + " does not lie within the " + std::to_string(width) + "x" +
                                 std::to_string(height) + " screen");
    if (b.Left % pixelsPerWord != 0)
      throw RecordingFormatError(Describe(index, b) + " does not start on a 32-bit word of the row");
    // Left and Right are within the screen, so these products stay far below overflow.
    const size_t regionStride = static_cast<size_t>(RowStride((b.Right - b.Left) * bits));
    const size_t rowsBytes = regionStride * static_cast<size_t>(b.Bottom - b.Top);
    pos += RegionBlock::HeadSize;
    if (size - pos < rowsBytes)
      throw RecordingFormatError(Describe(index, b) + " needs " + std::to_string(rowsBytes) +
                                 " bytes of rows but the packet holds " + std::to_string(size - pos));
    blocks.push_back(b);
    offsets.push_back(pos);
    pos += rowsBytes;
  }
}

void FrameCanvas::CheckPacket(int32_t width, int32_t height, int32_t bitsPerPixel, const uint8_t* data, size_t size) {
  std::vector<RegionBlock> blocks;
  std::vector<size_t> offsets;
  Parse(width, height, bitsPerPixel, data, size, blocks, offsets);
}

void FrameCanvas::ApplyPacket(const uint8_t* data, size_t size, std::vector<RegionBlock>* changed) {
  Parse(width_, height_, bits_, data, size, blocks_, offsets_);
  for (size_t i = 0; i < blocks_.size(); ++i) {
    const RegionBlock& b = blocks_[i];
    const size_t regionStride = static_cast<size_t>(RowStride((b.Right - b.Left) * bits_));
    const size_t column = static_cast<size_t>(RowStride(b.Left * bits_));
    // A block that ends at the right edge has the row's own padding; one that ends earlier may
    // carry pad bits of its last word that belong to pixels of the next block: both fit in the
    // full row since Left lies on a word and the full row is padded to a word too.
    const uint8_t* src = data + offsets_[i];
    for (int32_t y = b.Top; y < b.Bottom; ++y) {
      std::memcpy(pixels_.data() + static_cast<size_t>(y) * stride_ + column, src, regionStride);
      src += regionStride;
    }
    if (changed) changed->push_back(b);
  }
}

}  // namespace quorvane
