#pragma once
// The rectangles a rewritten packet must paint, as RegionBlocks that keep the packet's rules:
// no two overlap, they stand in order of Top, and every Left lies on a 32-bit word of the row.
// Rectangles are added freely (overlapping, unaligned); Blocks() cuts the screen at every top
// and bottom, merges what each strip covers, and joins strips that cover the same columns.
#include <cstdint>
#include <vector>

#include "format/RegionBlock.h"

namespace quorvane {

class RegionUnion {
 public:
  RegionUnion(int32_t width, int32_t height, int32_t bitsPerPixel);

  // Clipped to the screen; Left is moved down to a word boundary.
  void Add(int32_t left, int32_t top, int32_t right, int32_t bottom);
  bool Empty() const { return rects_.empty(); }
  std::vector<RegionBlock> Blocks() const;

 private:
  int32_t width_, height_, pixelsPerWord_;
  std::vector<RegionBlock> rects_;
};

}  // namespace quorvane
