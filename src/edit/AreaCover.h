#pragma once
// Covers areas of a recording's picture, in the recording's own pixel format: with black (the
// palette's darkest entry at 4 and 8 bits), or pixelated in cells of CellSize pixels, each cell
// taking the colour of its top-left pixel within the area. Sampling one pixel rather than
// averaging works alike at every depth, a palette's included, and keeps no more of the picture
// than one pixel in CellSize².
#include <cstdint>
#include <vector>

#include "edit/EditArea.h"
#include "edit/EditRequest.h"
#include "format/FrameCanvas.h"
#include "format/RegionBlock.h"

namespace quorvane {

class AreaCover {
 public:
  static constexpr int32_t CellSize = 16;

  // `colours`: the recording's colour table (0x00RRGGBB), empty at 16 and 32 bits.
  AreaCover(std::vector<EditArea> areas, AreaFill fill, const std::vector<uint32_t>& colours);

  const std::vector<EditArea>& Areas() const { return areas_; }
  // Whether the pixels that block `b` paints meet an area: `b` as FrameCanvas reports it
  // painted, the pad of its last word included.
  bool Touches(const RegionBlock& b) const;

  // Appends block `b` with its rows taken from `picture`; with `cover`, the areas are covered.
  void AppendBlock(const FrameCanvas& picture, const RegionBlock& b, bool cover, std::vector<uint8_t>& packet) const;

 private:
  std::vector<EditArea> areas_;
  AreaFill fill_;
  uint32_t black_ = 0;  // the pixel value of black
};

}  // namespace quorvane
