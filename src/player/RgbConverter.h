#pragma once
// Turns rows of a recording's pixel format into 0x00RRGGBB words (XRGB8888, the layout of an
// SDL_PIXELFORMAT_RGB888 texture and of a 24-bit X screen): 4 and 8 bits through the colour
// table, 16 bits as RGB555 widened to 8 bits a channel (top bits repeated), 32 bits as blue,
// green, red.
#include <cstdint>
#include <vector>

#include "format/FrameCanvas.h"

namespace quorvane {

class RgbConverter {
 public:
  // `colours`: the recording's colour table (16 or 256 entries at 4 and 8 bits).
  RgbConverter(int32_t bitsPerPixel, const std::vector<uint32_t>& colours);

  // Converts the rectangle (x, y, w, h) of `canvas` into `out`, rows of `outPitch` words.
  void Convert(const FrameCanvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* out,
               int32_t outPitch) const;
  // The whole canvas, Width x Height words.
  std::vector<uint32_t> Convert(const FrameCanvas& canvas) const;

  static uint32_t FromRgb555(uint16_t v);

 private:
  int32_t bits_;
  uint32_t table_[256] = {};
};

}  // namespace quorvane
