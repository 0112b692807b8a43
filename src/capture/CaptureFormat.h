#pragma once
#include <cstdint>

namespace quorvane {

// How the screen is captured for one recording; fixed at its start.
struct CaptureFormat {
  int32_t Width = 0;                  // picture width in pixels: the recorded area's
  int32_t Height = 0;                 // picture height in rows
  int32_t BitsPerPixel = 0;           // 4, 8, 16 or 32
  int32_t PixelsPerWord = 0;          // 32 / BitsPerPixel
  int32_t Stride = 0;                 // RowStride(Width * BitsPerPixel)
  int32_t ImageSize = 0;              // Stride * Height
  int32_t HeaderSize = 0;             // DibHeader bytes: 40, plus the colour table at 4 and 8 bits
  bool CaptureLayeredWindows = true;  // an X root grab holds every window; this changes nothing there
};

}  // namespace quorvane
