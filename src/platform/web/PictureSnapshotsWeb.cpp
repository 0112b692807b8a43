#include "platform/web/PictureSnapshotsWeb.h"

#include <cstring>

#include "format/RegionBlock.h"

namespace quorvane {

namespace {

constexpr uint32_t RunFlag = 0x80000000u;

// Tokens: a word with RunFlag set is followed by one word repeated (token & ~RunFlag) times;
// otherwise the token counts the literal words that follow.
std::vector<uint32_t> Pack(const std::vector<uint8_t>& bytes) {
  const size_t n = bytes.size() / 4;
  std::vector<uint32_t> words(n);
  std::memcpy(words.data(), bytes.data(), n * 4);
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && words[i + run] == words[i] && run < 0x7FFFFFFF) ++run;
    if (run >= 3) {
      out.push_back(RunFlag | static_cast<uint32_t>(run));
      out.push_back(words[i]);
      i += run;
      continue;
    }
    const size_t start = i;
    while (i < n && i - start < 0x7FFFFFFF) {
      if (i + 2 < n && words[i] == words[i + 1] && words[i] == words[i + 2]) break;
      ++i;
    }
    out.push_back(static_cast<uint32_t>(i - start));
    out.insert(out.end(), words.begin() + static_cast<ptrdiff_t>(start), words.begin() + static_cast<ptrdiff_t>(i));
  }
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
  bytes_ += e.packed.size() * 4;
  entries_.push_back(std::move(e));
  while (bytes_ > budget_ && entries_.size() > 1) Thin();
}

void PictureSnapshotsWeb::Thin() {
  std::vector<Entry> kept;
  bytes_ = 0;
  for (size_t i = 1; i < entries_.size(); i += 2) {
    bytes_ += entries_[i].packed.size() * 4;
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
  uint8_t* out = packet.data() + RegionBlock::HeadSize;
  const std::vector<uint32_t>& in = entries_[index].packed;
  size_t at = 0;
  for (size_t i = 0; i < in.size() && at < image;) {
    const uint32_t token = in[i++];
    if (token & RunFlag) {
      const uint32_t word = in[i++];
      for (uint32_t k = 0; k < (token & ~RunFlag); ++k, at += 4) std::memcpy(out + at, &word, 4);
    } else {
      std::memcpy(out + at, &in[i], size_t{token} * 4);
      at += size_t{token} * 4;
      i += token;
    }
  }
}

}  // namespace quorvane
