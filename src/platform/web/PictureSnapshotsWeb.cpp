#include "platform/web/PictureSnapshotsWeb.h"

#include <zlib.h>

#include "format/RecordingFormatError.h"
#include "format/RegionBlock.h"

namespace quorvane {

namespace {

std::vector<uint8_t> Pack(const std::vector<uint8_t>& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_SPEED) != Z_OK)
    throw RecordingFormatError("cannot keep a screen for seeking: out of memory");
  out.resize(size);
  out.shrink_to_fit();
  return out;
}

}  // namespace

PictureSnapshotsWeb::PictureSnapshotsWeb(size_t budgetBytes, int64_t workBetween)
    : budget_(budgetBytes), workBetween_(workBetween) {}

void PictureSnapshotsWeb::FrameApplied(size_t frame, int64_t packetBytes, const FrameCanvas& canvas) {
  workSince_ += packetBytes;
  if (workSince_ < workBetween_) return;
  workSince_ = 0;
  Entry e{frame, Pack(canvas.Pixels())};
  bytes_ += e.packed.size();
  entries_.push_back(std::move(e));
  while (bytes_ > budget_ && entries_.size() > 1) Thin();
}

void PictureSnapshotsWeb::Thin() {
  std::vector<Entry> kept;
  bytes_ = 0;
  for (size_t i = 1; i < entries_.size(); i += 2) {
    bytes_ += entries_[i].packed.size();
    kept.push_back(std::move(entries_[i]));
  }
  entries_.swap(kept);
  workBetween_ *= 2;
}

int64_t PictureSnapshotsWeb::NearestAtOrBefore(size_t frame) const {
  size_t lo = 0, hi = entries_.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (entries_[mid].frame <= frame)
      lo = mid + 1;
    else
      hi = mid;
  }
  return static_cast<int64_t>(lo) - 1;
}

void PictureSnapshotsWeb::Unpack(size_t index, const FrameCanvas& like, std::vector<uint8_t>& packet) const {
  const size_t image = like.Pixels().size();
  packet.resize(RegionBlock::HeadSize + image);
  RegionBlock whole{0, 0, like.Width(), like.Height()};
  whole.Encode(packet.data());
  uLongf size = static_cast<uLongf>(image);
  const std::vector<uint8_t>& in = entries_[index].packed;
  if (uncompress(packet.data() + RegionBlock::HeadSize, &size, in.data(), static_cast<uLong>(in.size())) != Z_OK ||
      size != image)
    throw RecordingFormatError("a screen kept for seeking does not unpack");
}

}  // namespace quorvane
