#pragma once
// Whole screens kept at intervals along a recording, so that a seek rebuilds from the nearest
// one before it instead of from the first frame. Each is deflated at zlib's fastest level (a
// screen of text or windows shrinks twenty- to fiftyfold) and the store keeps to a byte budget:
// when it is full, every second snapshot goes and the interval doubles, so memory stays bounded
// whatever the length.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/FrameCanvas.h"

namespace quorvane {

class PictureSnapshotsWeb {
 public:
  // `workBetween`: inflated packet bytes to apply between two snapshots at first.
  PictureSnapshotsWeb(size_t budgetBytes, int64_t workBetween);

  // Called after each frame applied in order while indexing; keeps a snapshot when the work since
  // the last one has reached the interval.
  void FrameApplied(size_t frame, int64_t packetBytes, const FrameCanvas& canvas);
  // The snapshot with the highest frame <= `frame`, or -1.
  int64_t NearestAtOrBefore(size_t frame) const;
  size_t FrameOf(size_t index) const { return entries_[index].frame; }
  // Unpacks snapshot `index` into `packet` as one full-screen region block, ready for
  // FrameCanvas::ApplyPacket.
  void Unpack(size_t index, const FrameCanvas& like, std::vector<uint8_t>& packet) const;

  size_t Count() const { return entries_.size(); }
  size_t Bytes() const { return bytes_; }
  int64_t WorkBetween() const { return workBetween_; }

 private:
  struct Entry {
    size_t frame;
    std::vector<uint8_t> packed;
  };
  void Thin();

  size_t budget_;
  int64_t workBetween_;
  int64_t workSince_ = 0;
  size_t bytes_ = 0;
  std::vector<Entry> entries_;
};

}  // namespace quorvane
