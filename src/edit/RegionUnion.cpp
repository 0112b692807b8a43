/*
 * Collects rectangles and turns them into blocks that do not overlap. Add clips and aligns each
 * one as it comes in; Blocks then works through horizontal strips from top to bottom and leaves
 * the collection unchanged, so more can be added afterwards.
 */
#include "edit/RegionUnion.h"

#include <algorithm>
#include <utility>

namespace quorvane {

// At 8 bits a word holds 4 pixels. Depths above 32 also give 1, as a 0 would make Add divide by
// zero.
RegionUnion::RegionUnion(int32_t width, int32_t height, int32_t bitsPerPixel)
    : width_(width), height_(height), pixelsPerWord_(bitsPerPixel >= 32 ? 1 : 32 / bitsPerPixel) {}

void RegionUnion::Add(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Rounds down, so the block grows to the left and still covers what was asked: with 4 pixels a
  // word, 13 becomes 12.
  left = std::max(left, 0) / pixelsPerWord_ * pixelsPerWord_;
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  // Rectangles with nothing left after clipping are not stored, so Empty() also holds when all of
  // them lay off the screen.
  if (left < right && top < bottom) rects_.push_back(RegionBlock{left, top, right, bottom});
}

std::vector<RegionBlock> RegionUnion::Blocks() const {
  std::vector<int32_t> cuts;
  for (const RegionBlock& r : rects_) {
    cuts.push_back(r.Top);
    cuts.push_back(r.Bottom);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

  std::vector<RegionBlock> out;
  std::vector<std::pair<int32_t, int32_t>> previous;  // the columns of the strip above
  size_t previousFirst = 0;                           // its blocks in `out`
  int32_t previousBottom = -1;
  for (size_t c = 0; c + 1 < cuts.size(); ++c) {
    const int32_t top = cuts[c], bottom = cuts[c + 1];
    std::vector<std::pair<int32_t, int32_t>> columns;
    // No rectangle begins or ends inside a strip, so each one spans its full height or misses it.
    for (const RegionBlock& r : rects_)
      if (r.Top <= top && r.Bottom >= bottom) columns.emplace_back(r.Left, r.Right);
    std::sort(columns.begin(), columns.end());
    std::vector<std::pair<int32_t, int32_t>> merged;
    for (const auto& span : columns) {
      // Spans that meet or overlap become one; a gap keeps them apart (the next Left is aligned).
      if (!merged.empty() && span.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, span.second);
      else
        merged.push_back(span);
    }
    if (merged.empty()) {
      previous.clear();
      continue;
    }
    if (merged == previous && previousBottom == top) {
      // The blocks from previousFirst on are those of the strip above; they grow downwards instead
      // of being repeated.
      for (size_t i = previousFirst; i < out.size(); ++i) out[i].Bottom = bottom;
    } else {
      previousFirst = out.size();
      for (const auto& span : merged) out.push_back(RegionBlock{span.first, top, span.second, bottom});
      previous = std::move(merged);
    }
    previousBottom = bottom;
  }
  return out;
}

}  // namespace quorvane
