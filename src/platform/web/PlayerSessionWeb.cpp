#include "platform/web/PlayerSessionWeb.h"

#include <algorithm>

#include "format/RecordingFormatError.h"
#include "format/StubLocator.h"

namespace quorvane {

namespace {

RecordingReader OpenAnyHead(const std::string& path) {
  int64_t stub = 0;
  try {
    stub = StubLocator::Length(path);
  } catch (const RecordingFormatError&) {
    stub = 0;  // neither ELF nor PE at the start: the recording data without a head
  }
  return RecordingReader::Open(path, stub);
}

// Cost of one frame beyond its pixels (inflating a stream, walking its blocks), in bytes of work.
constexpr int64_t FrameWorkBytes = 4096;

void Unite(int32_t box[4], int32_t x, int32_t y, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return;
  if (box[2] <= 0) {
    box[0] = x, box[1] = y, box[2] = w, box[3] = h;
    return;
  }
  const int32_t right = std::max(box[0] + box[2], x + w), bottom = std::max(box[1] + box[3], y + h);
  box[0] = std::min(box[0], x);
  box[1] = std::min(box[1], y);
  box[2] = right - box[0];
  box[3] = bottom - box[1];
}

}  // namespace

PlayerSessionWeb::PlayerSessionWeb(const std::string& path, size_t snapshotBudgetBytes)
    : reader_(OpenAnyHead(path)),
      audio_(AudioTimeline::FromRecording(reader_)),
      converter_(reader_.BitsPerPixel(), reader_.ColourTable()),
      playable_(reader_.Frames().size()),
      canvas_(reader_.NewCanvas()),
      snapshots_(snapshotBudgetBytes, 2 * static_cast<int64_t>(reader_.Header().ImageSize)) {
  const RecordingHeader& h = reader_.Header();
  schedule_ = PlaybackSchedule::For(reader_.Frames().size(), reader_.Finished(), h.FrameCount, h.DurationMs,
                                    audio_.DurationMs());
  if (reader_.Truncated() || reader_.Damaged()) problem_ = reader_.Note();
  const size_t pixels = static_cast<size_t>(h.Width) * static_cast<size_t>(h.Height);
  clean_.assign(pixels, 0);
  marked_.assign(pixels, 0);
  rgba_.assign(pixels, 0xFF000000u);
}

void PlayerSessionWeb::Damaged(size_t frame, const std::string& why) {
  if (frame >= playable_) return;
  playable_ = frame;
  problem_ = "frame " + std::to_string(frame) + ": " + why;
}

void PlayerSessionWeb::ApplyNext(std::vector<RegionBlock>* changed) {
  try {
    reader_.ApplyFrame(applied_, canvas_, changed);
  } catch (const RecordingFormatError& e) {
    Damaged(applied_, e.what());
    return;
  }
  overlay_.FrameShown(reader_.Frames()[applied_], schedule_.FrameTimeMs(applied_));
  ++applied_;
}

void PlayerSessionWeb::SeekCanvas(size_t target) {
  const bool back = applied_ > target + 1;
  const int64_t snap = snapshots_.NearestAtOrBefore(target);
  const bool snapAhead = snap >= 0 && snapshots_.FrameOf(static_cast<size_t>(snap)) + 1 > applied_;
  if (snap >= 0 && (back || snapAhead)) {
    const size_t at = snapshots_.FrameOf(static_cast<size_t>(snap));
    snapshots_.Unpack(static_cast<size_t>(snap), canvas_, packet_);
    canvas_.ApplyPacket(packet_.data(), packet_.size());
    applied_ = at + 1;
    rebuilt_ = true;
    // The rings of clicks shortly before the kept screen may still show.
    overlay_.Reset();
    const int64_t since = schedule_.FrameTimeMs(at) - PointerOverlay::RingMs;
    size_t first = at;
    while (first > 0 && schedule_.FrameTimeMs(first - 1) >= since) --first;
    for (size_t j = first; j <= at; ++j) overlay_.FrameShown(reader_.Frames()[j], schedule_.FrameTimeMs(j));
  } else if (back) {
    canvas_.Clear();
    applied_ = 0;
    overlay_.Reset();
    rebuilt_ = true;
  }
}

void PlayerSessionWeb::ShowAt(int64_t positionMs, int32_t dirty[4]) {
  dirty[0] = dirty[1] = dirty[2] = dirty[3] = 0;
  changed_.clear();
  if (playable_ > 0) {
    const size_t target = std::min(schedule_.FrameAt(positionMs), playable_ - 1);
    SeekCanvas(target);
    while (applied_ <= target && applied_ < playable_) ApplyNext(rebuilt_ ? nullptr : &changed_);
  }
  const int32_t width = canvas_.Width(), height = canvas_.Height();
  if (rebuilt_) {
    converter_.Convert(canvas_, 0, 0, width, height, clean_.data(), width);
    changed_.assign(1, RegionBlock{0, 0, width, height});
    rebuilt_ = false;
  } else {
    for (const RegionBlock& b : changed_) {
      converter_.Convert(canvas_, b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top,
                         clean_.data() + static_cast<size_t>(b.Top) * width + b.Left, width);
    }
  }
  changed_.insert(changed_.end(), lastMarks_.begin(), lastMarks_.end());
  for (const RegionBlock& b : changed_) {
    CopyOut(b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top);
    Unite(dirty, b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top);
  }
  lastMarks_.clear();
  const RecordingFrame* pointer = applied_ > 0 ? &reader_.Frames()[applied_ - 1] : nullptr;
  for (const PointerOverlay::Mark& m : overlay_.MarksAt(positionMs, pointer)) {
    PointerOverlay::Paint(m, 1.0, marked_.data(), width, height, width);
    int32_t left, top;
    PointerOverlay::Place(m, 1.0, left, top);
    const int32_t x0 = std::clamp(left, 0, width), y0 = std::clamp(top, 0, height);
    const int32_t x1 = std::clamp(left + m.shape->Width, 0, width), y1 = std::clamp(top + m.shape->Height, 0, height);
    if (x1 > x0 && y1 > y0) {
      lastMarks_.push_back(RegionBlock{x0, y0, x1, y1});
      Unite(dirty, x0, y0, x1 - x0, y1 - y0);
    }
  }
  // ImageData's bytes are red, green, blue, alpha: 0xAABBGGRR as a little-endian word.
  for (int32_t y = dirty[1]; y < dirty[1] + dirty[3]; ++y) {
    const size_t row = static_cast<size_t>(y) * width;
    for (int32_t x = dirty[0]; x < dirty[0] + dirty[2]; ++x) {
      const uint32_t v = marked_[row + x];
      rgba_[row + x] = 0xFF000000u | (v & 0x0000FF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;
    }
  }
}

void PlayerSessionWeb::CopyOut(int32_t x, int32_t y, int32_t w, int32_t h) {
  const int32_t width = canvas_.Width();
  for (int32_t row = y; row < y + h; ++row) {
    const size_t at = static_cast<size_t>(row) * width + x;
    std::copy(clean_.begin() + static_cast<ptrdiff_t>(at), clean_.begin() + static_cast<ptrdiff_t>(at + w),
              marked_.begin() + static_cast<ptrdiff_t>(at));
  }
}

bool PlayerSessionWeb::IndexStep(int64_t packetBytes) {
  if (indexed_ >= playable_) return false;
  if (indexCanvas_.Width() == 0) indexCanvas_ = reader_.NewCanvas();
  const int64_t bytesPerPixel = std::max(1, reader_.BitsPerPixel() / 8);
  std::vector<RegionBlock> regions;
  int64_t done = 0;
  while (indexed_ < playable_ && done < packetBytes) {
    regions.clear();
    try {
      reader_.ApplyFrame(indexed_, indexCanvas_, &regions);
    } catch (const RecordingFormatError& e) {
      Damaged(indexed_, e.what());
      break;
    }
    int64_t work = FrameWorkBytes + reader_.Frames()[indexed_].PacketSize;
    for (const RegionBlock& b : regions) work += int64_t{b.Right - b.Left} * (b.Bottom - b.Top) * bytesPerPixel;
    snapshots_.FrameApplied(indexed_, work, indexCanvas_);
    done += work;
    ++indexed_;
  }
  if (indexed_ >= playable_) indexCanvas_ = FrameCanvas();
  return indexed_ < playable_;
}

}  // namespace quorvane
