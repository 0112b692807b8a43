#include "player/AudioTimeline.h"

#include <algorithm>
#include <cstring>

namespace quorvane {

namespace {
// How far a read may lie ahead of what is decoded before the decoder skips there instead of
// decoding its way through, and how much it decodes before the wanted sample when it restarts.
constexpr int64_t SkipAhead = int64_t{AudioTimeline::SampleRate} * 10;
constexpr int64_t Settle = AudioTimeline::SampleRate;
// Decoded samples kept behind the last read.
constexpr size_t KeptBehind = AudioTimeline::SampleRate * 2;
}  // namespace

AudioTimeline::AudioTimeline() : decoder_(std::make_unique<Wav49Decoder>()) {}
AudioTimeline::AudioTimeline(AudioTimeline&&) noexcept = default;
AudioTimeline& AudioTimeline::operator=(AudioTimeline&&) noexcept = default;
AudioTimeline::~AudioTimeline() = default;

AudioTimeline AudioTimeline::FromRecording(const RecordingReader& reader) {
  AudioTimeline t;
  t.reader_ = &reader;
  for (size_t i = 0; i < reader.Frames().size(); ++i) {
    const int64_t samples = SamplesIn(reader.Frames()[i].AudioSize);
    if (samples == 0) continue;
    t.chunks_.push_back({i, t.total_});
    t.total_ += samples;
  }
  return t;
}

void AudioTimeline::Append(const uint8_t* data, size_t size) {
  decoder_->Decode(data, size, window_);
  total_ = static_cast<int64_t>(window_.size());
}

void AudioTimeline::Restart(int64_t at) const {
  auto holds = std::upper_bound(chunks_.begin(), chunks_.end(), at,
                                [](int64_t sample, const Chunk& c) { return sample < c.first; });
  nextChunk_ = holds == chunks_.begin() ? 0 : static_cast<size_t>(holds - chunks_.begin()) - 1;
  decoder_ = std::make_unique<Wav49Decoder>();
  window_.clear();
  windowStart_ = nextChunk_ < chunks_.size() ? chunks_[nextChunk_].first : total_;
}

size_t AudioTimeline::Read(int64_t first, int16_t* out, size_t count) const {
  if (first < 0 || first >= total_ || count == 0) return 0;
  count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), total_ - first));
  if (reader_) {
    const int64_t end = first + static_cast<int64_t>(count);
    if (first < windowStart_ || first > windowStart_ + static_cast<int64_t>(window_.size()) + SkipAhead)
      Restart(std::max<int64_t>(0, first - Settle));
    while (windowStart_ + static_cast<int64_t>(window_.size()) < end && nextChunk_ < chunks_.size()) {
      const std::vector<uint8_t> bytes = reader_->ReadAudio(chunks_[nextChunk_++].frame);
      decoder_->Decode(bytes.data(), bytes.size(), window_);
    }
    // What lies well behind this read is not needed again unless the player jumps back.
    const int64_t behind = first - windowStart_;
    if (behind > static_cast<int64_t>(2 * KeptBehind)) {
      const size_t drop = static_cast<size_t>(behind) - KeptBehind;
      window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(drop));
      windowStart_ += static_cast<int64_t>(drop);
    }
  }
  const int64_t from = first - windowStart_;
  const size_t have = static_cast<size_t>(
      std::clamp<int64_t>(static_cast<int64_t>(window_.size()) - from, 0, static_cast<int64_t>(count)));
  if (have > 0) std::memcpy(out, window_.data() + from, have * sizeof(int16_t));
  return have;
}

}  // namespace quorvane
