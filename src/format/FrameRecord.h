#pragma once
#include <array>
#include <cstdint>

#include "format/RecordField.h"

namespace quorvane {

// The 15-byte head of a frame record, followed in the file by AudioSize audio bytes and
// PacketSize bytes of the zlib-compressed packet.
struct FrameRecord {
  static constexpr int Size = 15;
  int32_t PacketSize = 0;
  int32_t CursorX = 0;
  int32_t CursorY = 0;
  uint8_t ClickCode = 0;
  uint16_t AudioSize = 0;

  // The layout, the one place its offsets are written; Encode and Decode walk it.
  static const std::array<RecordField<FrameRecord>, 5> Fields;

  void Encode(uint8_t* out) const;  // 15 bytes
  static FrameRecord Decode(const uint8_t* in);
};

inline constexpr std::array<RecordField<FrameRecord>, 5> FrameRecord::Fields{{
    {0, 4, "PacketSize", &FrameRecord::PacketSize},
    {4, 4, "CursorX", &FrameRecord::CursorX},
    {8, 4, "CursorY", &FrameRecord::CursorY},
    {12, 1, "ClickCode", &FrameRecord::ClickCode},
    {13, 2, "AudioSize", &FrameRecord::AudioSize},
}};
static_assert(FieldsArePacked(FrameRecord::Fields, FrameRecord::Size));

}  // namespace quorvane
