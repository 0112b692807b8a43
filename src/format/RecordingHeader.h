#pragma once
#include <array>
#include <cstdint>

#include "format/RecordField.h"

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

  // The layout, the one place its offsets are written; Encode and Decode walk it.
  static const std::array<RecordField<RecordingHeader>, 9> Fields;

  void Encode(uint8_t* out) const;  // 37 bytes
  static RecordingHeader Decode(const uint8_t* in);
};

inline constexpr std::array<RecordField<RecordingHeader>, 9> RecordingHeader::Fields{{
    {0, 8, "StartTime", &RecordingHeader::StartTime},
    {8, 4, "FrameCount", &RecordingHeader::FrameCount},
    {12, 4, "DurationMs", &RecordingHeader::DurationMs},
    {16, 4, "Width", &RecordingHeader::Width},
    {20, 4, "Height", &RecordingHeader::Height},
    {24, 4, "Stride", &RecordingHeader::Stride},
    {28, 4, "ImageSize", &RecordingHeader::ImageSize},
    {32, 4, "DibHeaderSize", &RecordingHeader::DibHeaderSize},
    {36, 1, "HasSound", &RecordingHeader::HasSound},
}};
static_assert(FieldsArePacked(RecordingHeader::Fields, RecordingHeader::Size));

}  // namespace quorvane
