#include "format/PacketCheck.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "format/RecordingFormatError.h"
#include "util/RowStride.h"

namespace quorvane {

namespace {
constexpr size_t HeadBytes = RegionBlock::HeadSize;

std::string Describe(size_t index, const RegionBlock& b) {
  return "region " + std::to_string(index) + " (Left " + std::to_string(b.Left) + ", Top " + std::to_string(b.Top) +
         ", Right " + std::to_string(b.Right) + ", Bottom " + std::to_string(b.Bottom) + ")";
}
}  // namespace

void PacketCheck::Head(const uint8_t* head, const BlockSeen& seen) {
  const RegionBlock b = RegionBlock::Decode(head);
  if (b.Left < 0 || b.Left >= b.Right || b.Right > width_ || b.Top < 0 || b.Top >= b.Bottom || b.Bottom > height_)
    throw RecordingFormatError(Describe(blocks_, b) + " does not lie within the " + std::to_string(width_) + "x" +
                               std::to_string(height_) + " screen");
  if (b.Left % (32 / bits_) != 0)
    throw RecordingFormatError(Describe(blocks_, b) + " does not start on a 32-bit word of the row");
  // Left and Right are within the screen, so these products stay far below overflow.
  rowsBytes_ = static_cast<size_t>(RowStride((b.Right - b.Left) * bits_)) * static_cast<size_t>(b.Bottom - b.Top);
  rowsLeft_ = rowsBytes_;
  last_ = b;
  ++blocks_;
  if (seen) seen(b, pos_);
}

void PacketCheck::Take(const uint8_t* data, size_t size, const BlockSeen& seen) {
  while (size > 0) {
    if (rowsLeft_ > 0) {
      const size_t n = std::min(rowsLeft_, size);
      rowsLeft_ -= n, pos_ += n, data += n, size -= n;
    } else if (headUsed_ == 0 && size >= HeadBytes) {
      pos_ += HeadBytes;
      Head(data, seen);
      data += HeadBytes, size -= HeadBytes;
    } else {
      const size_t n = std::min(HeadBytes - headUsed_, size);
      std::memcpy(head_ + headUsed_, data, n);
      headUsed_ += n, pos_ += n, data += n, size -= n;
      if (headUsed_ == HeadBytes) {
        headUsed_ = 0;
        Head(head_, seen);
      }
    }
  }
}

void PacketCheck::Finish() const {
  if (headUsed_ > 0)
    throw RecordingFormatError("packet ends inside the head of region " + std::to_string(blocks_) + " (" +
                               std::to_string(headUsed_) + " bytes left)");
  if (rowsLeft_ > 0)
    throw RecordingFormatError(Describe(blocks_ - 1, last_) + " needs " + std::to_string(rowsBytes_) +
                               " bytes of rows but the packet holds " + std::to_string(rowsBytes_ - rowsLeft_));
}

}  // namespace quorvane
