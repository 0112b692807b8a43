#pragma once
// The rows of a streamed screen that changed between two snapshots, gathered from the damage
// that the stream's frames report. Whatever leaves a change unaccounted for -- a frame without
// damage, a picture skipped, a gap in the producer's sequence numbers -- makes the damage
// unknown until the next snapshot, and the scan then compares every sampled row.
#include <cstdint>
#include <vector>

namespace quorvane {

class DamageTracker final {
 public:
  // A new picture size: nothing is known until the next snapshot.
  void Reset(int32_t height);
  // Rows top .. bottom - 1 of a frame changed (clamped to the picture).
  void AddRows(int64_t top, int64_t bottom);
  // A frame whose changes are not known.
  void MarkUnknown() { unknown_ = true; }
  // The producer's sequence number of a frame; a gap, or a discontinuity it flags, means a frame
  // (and its damage) was lost on the way, and then it returns true.
  bool NoteSequence(uint64_t sequence, bool discontinuous);
  // Hands the rows changed since the last snapshot to `rows` (one byte a row) and starts afresh;
  // false when they are not known.
  bool TakeSnapshot(std::vector<uint8_t>& rows);
  // True once any frame reported damage.
  bool SeenAny() const { return seen_; }

 private:
  std::vector<uint8_t> rows_;
  bool unknown_ = true;
  bool seen_ = false;
  bool haveSequence_ = false;
  uint64_t lastSequence_ = 0;
};

}  // namespace quorvane
