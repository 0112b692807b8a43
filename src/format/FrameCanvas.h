#pragma once
// The screen of a recording as rebuilt from its packets: Height rows of Stride bytes, top row
// first, in the recording's own pixel format (the rows a grab of the whole screen would give).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/RegionBlock.h"

namespace quorvane {

class FrameCanvas {
 public:
  FrameCanvas() = default;
  // A zero-filled screen, the state every recording starts from. Sizes are trusted here: the
  // reader checks them against the header before it makes a canvas.
  FrameCanvas(int32_t width, int32_t height, int32_t bitsPerPixel);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t BitsPerPixel() const { return bits_; }
  int32_t Stride() const { return stride_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  const uint8_t* Row(int32_t y) const { return pixels_.data() + static_cast<size_t>(y) * stride_; }

  // Paints every RegionBlock of one inflated packet. The whole packet is checked before the
  // first byte is copied, so a malformed packet (a block outside the screen, a left edge off a
  // 32-bit word, rows shorter than the block claims, a stray tail) throws RecordingFormatError
  // and leaves the canvas as it was. When `changed` is given, the painted rectangles are
  // appended to it: a block's own, widened to the end of its last 32-bit word where that word
  // carries pixels right of the block (at 4, 8 and 16 bits, a Right off a word boundary).
  void ApplyPacket(const uint8_t* data, size_t size, std::vector<RegionBlock>* changed = nullptr);

  void Clear();  // back to all zero

 private:
  // Checks every block of a packet (PacketCheck) and finds where each one's rows lie, into
  // blocks_ and offsets_.
  void Parse(const uint8_t* data, size_t size);
  int32_t width_ = 0, height_ = 0, bits_ = 0, stride_ = 0;
  std::vector<uint8_t> pixels_;
  std::vector<RegionBlock> blocks_;  // reused between packets
  std::vector<size_t> offsets_;
};

}  // namespace quorvane
