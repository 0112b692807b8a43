#include "format/FrameCanvas.h"

#include <algorithm>
#include <cstring>

#include "format/PacketCheck.h"
#include "util/RowStride.h"

namespace quorvane {

FrameCanvas::FrameCanvas(int32_t width, int32_t height, int32_t bitsPerPixel)
    : width_(width),
      height_(height),
      bits_(bitsPerPixel),
      stride_(RowStride(width * bitsPerPixel)),
      pixels_(static_cast<size_t>(stride_) * static_cast<size_t>(height)) {}

void FrameCanvas::Clear() { std::memset(pixels_.data(), 0, pixels_.size()); }

void FrameCanvas::Parse(const uint8_t* data, size_t size) {
  blocks_.clear();
  offsets_.clear();
  PacketCheck check(width_, height_, bits_);
  check.Take(data, size, [this](const RegionBlock& b, size_t rowsOffset) {
    blocks_.push_back(b);
    offsets_.push_back(rowsOffset);
  });
  check.Finish();
}

void FrameCanvas::ApplyPacket(const uint8_t* data, size_t size, std::vector<RegionBlock>* changed) {
  Parse(data, size);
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
    if (changed) {
      // Those pad bits are pixels of the canvas: a view that redraws only what changed must
      // redraw them too.
      RegionBlock painted = b;
      painted.Right = std::min<int32_t>(width_, static_cast<int32_t>((column + regionStride) * 8 / bits_));
      changed->push_back(painted);
    }
  }
}

}  // namespace quorvane
