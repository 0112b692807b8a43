#pragma once
// What playing a recording holds in memory for its pictures, told before the window opens: a
// screen too large for the memory left is refused with the figures instead of failing part-way.
#include <cstdint>
#include <optional>
#include <string>

#include "format/RecordingReader.h"

namespace quorvane {

class PlaybackMemory {
 public:
  // The rebuilt screen in the recording's own format, the largest packet inflated whole, and
  // `pictures` screens of 0x00RRGGBB words (what the window shows, and any copy of it).
  static int64_t PictureBytes(const RecordingReader& reader, int32_t pictures);
  // Empty when `availableBytes` holds the picture bytes, or is unknown; otherwise why playing
  // cannot start, with both figures.
  static std::string Shortfall(const RecordingReader& reader, int32_t pictures, std::optional<int64_t> availableBytes);
};

}  // namespace quorvane
