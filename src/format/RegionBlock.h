#pragma once
#include <cstdint>

namespace quorvane {

// The 16-byte head of one changed rectangle in a packet, followed by (Bottom - Top) rows of
// RowStride((Right - Left) * bits) bytes. Right and Bottom are exclusive.
struct RegionBlock {
  static constexpr int HeadSize = 16;
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;

  void Encode(uint8_t* out) const;
  static RegionBlock Decode(const uint8_t* in);
};

}  // namespace quorvane
