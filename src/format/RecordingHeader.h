#pragma once
#include <cstdint>

namespace quorvane {

// The 37 bytes that follow the player stub.
struct RecordingHeader {
  static constexpr int Size = 37;
  static constexpr int32_t UnfinishedDuration = 1024;  // DurationMs until the stop rewrites it

  double StartTime = 0;    // local time as an OLE Automation date
  int32_t FrameCount = 0;  // 0 until the stop
  int32_t DurationMs = UnfinishedDuration;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Stride = 0;
  int32_t ImageSize = 0;
  int32_t DibHeaderSize = 0;
  uint8_t HasSound = 0;

  void Encode(uint8_t* out) const;  // 37 bytes
  static RecordingHeader Decode(const uint8_t* in);
};

}  // namespace quorvane
