#pragma once
// The checks of one inflated packet, taken a piece at a time: --info walks a packet that may
// inflate to a gigabyte through a small window instead of holding it whole.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "format/RegionBlock.h"

namespace quorvane {

class PacketCheck {
 public:
  // A block whose head is good, and where its rows start in the packet.
  using BlockSeen = std::function<void(const RegionBlock&, size_t rowsOffset)>;

  PacketCheck(int32_t width, int32_t height, int32_t bitsPerPixel)
      : width_(width), height_(height), bits_(bitsPerPixel) {}

  // The next `size` bytes of the packet. Throws RecordingFormatError for a block outside the
  // screen or with a left edge off a 32-bit word of the row.
  void Take(const uint8_t* data, size_t size, const BlockSeen& seen = nullptr);
  // The packet has ended: throws when it ends inside a block's head or rows.
  void Finish() const;

 private:
  void Head(const uint8_t* head, const BlockSeen& seen);

  int32_t width_, height_, bits_;
  size_t pos_ = 0;     // bytes taken
  size_t blocks_ = 0;  // heads read
  uint8_t head_[RegionBlock::HeadSize] = {};
  size_t headUsed_ = 0;   // bytes of a head cut between two pieces
  size_t rowsLeft_ = 0;   // of the last block
  size_t rowsBytes_ = 0;  // the last block needs
  RegionBlock last_;
};

}  // namespace quorvane
