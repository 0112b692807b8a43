#pragma once
#include <cstdint>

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

  void Encode(uint8_t* out) const;  // 15 bytes
  static FrameRecord Decode(const uint8_t* in);
};

}  // namespace quorvane
