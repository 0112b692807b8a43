#include "capture/DamageTracker.h"

#include <algorithm>

namespace quorvane {

void DamageTracker::Reset(int32_t height) {
  rows_.assign(static_cast<size_t>(std::max(height, 0)), 0);
  unknown_ = true;
  haveSequence_ = false;
}

void DamageTracker::AddRows(int64_t top, int64_t bottom) {
  top = std::max<int64_t>(top, 0);
  bottom = std::min<int64_t>(bottom, static_cast<int64_t>(rows_.size()));
  // An empty or inverted range after clamping marks nothing, yet still counts as damage seen.
  if (top < bottom) std::fill(rows_.begin() + top, rows_.begin() + bottom, 1);
  seen_ = true;
}

bool DamageTracker::NoteSequence(uint64_t sequence, bool discontinuous) {
  const bool lost = discontinuous || (haveSequence_ && sequence != lastSequence_ + 1);
  if (lost) unknown_ = true;
  haveSequence_ = true;
  lastSequence_ = sequence;
  return lost;
}

bool DamageTracker::TakeSnapshot(std::vector<uint8_t>& rows) {
  rows.swap(rows_);
  // `rows_` now holds the caller's old buffer, of whatever size and content, so it is brought to
  // the picture's height and zeroed.
  rows_.assign(rows.size(), 0);
  const bool known = !unknown_;
  unknown_ = false;
  return known;
}

}  // namespace quorvane
