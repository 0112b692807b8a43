#pragma once
#include <array>
#include <cstdint>

#include "format/RecordField.h"

namespace quorvane {

// The 16-byte head of one changed rectangle in a packet, followed by (Bottom - Top) rows of
// RowStride((Right - Left) * bits) bytes. Right and Bottom are exclusive.
struct RegionBlock {
  static constexpr int HeadSize = 16;
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;

  // The head's layout, the one place its offsets are written; Encode and Decode walk it.
  static const std::array<RecordField<RegionBlock>, 4> Fields;

  void Encode(uint8_t* out) const;  // 16 bytes
  static RegionBlock Decode(const uint8_t* in);
};

inline constexpr std::array<RecordField<RegionBlock>, 4> RegionBlock::Fields{{
    {0, 4, "Left", &RegionBlock::Left},
    {4, 4, "Top", &RegionBlock::Top},
    {8, 4, "Right", &RegionBlock::Right},
    {12, 4, "Bottom", &RegionBlock::Bottom},
}};
static_assert(FieldsArePacked(RegionBlock::Fields, RegionBlock::HeadSize));

}  // namespace quorvane
