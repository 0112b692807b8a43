#pragma once
// Pictures of 0x00RRGGBB words into yuv420p planes with BT.709 colours in studio range (what
// the H.264 and VP9 streams say they hold). Rows are converted in pairs (a chroma row covers
// two), so that a picture where little changed costs only its changed rows.
#include <cstdint>

namespace quorvane {

class YuvConverter {
 public:
  struct Planes {
    uint8_t* y;
    uint8_t* u;
    uint8_t* v;
    int32_t yPitch, uPitch, vPitch;  // bytes a row
  };

  // Converts rows `top` to `bottom` (widened to even rows) of a picture `width` x `height`
  // (both even), `pitch` words a row.
  static void Convert(const uint32_t* xrgb, int32_t pitch, int32_t width, int32_t height, int32_t top, int32_t bottom,
                      const Planes& out);
};

}  // namespace quorvane
