#pragma once
#include <cstdint>

#include "format/FrameRecord.h"

namespace quorvane {

// One frame record as found in a recording file: its head and where its parts lie.
struct RecordingFrame {
  int64_t Offset = 0;  // file offset of the 15-byte FrameRecord
  int32_t PacketSize = 0;
  int32_t CursorX = 0;
  int32_t CursorY = 0;
  uint8_t ClickCode = 0;  // 0 none, 1 left press, 2 right press
  uint16_t AudioSize = 0;

  int64_t AudioOffset() const { return Offset + FrameRecord::Size; }
  int64_t PacketOffset() const { return AudioOffset() + AudioSize; }
  int64_t End() const { return PacketOffset() + PacketSize; }
};

}  // namespace quorvane
