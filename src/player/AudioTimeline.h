#pragma once
// The sound of a recording as one stream from its first sample. The microphone hands its
// buffers over late (up to one buffer behind the frame that carries them), so the chunks are
// not tied to their frames: they are joined in order and played from time 0.
//
// A recording's sound is decoded as it is read, a few seconds at a time: an hour of it would
// take half a gigabyte of samples. Reading on from where the last read ended continues the
// decoder's state exactly; a jump back, or far ahead, restarts the decoder a second before the
// wanted sample so that its state has settled by then.
#include <cstdint>
#include <memory>
#include <vector>

#include "format/RecordingReader.h"
#include "player/Wav49Decoder.h"

namespace quorvane {

class AudioTimeline {
 public:
  static constexpr int SampleRate = Wav49Decoder::SampleRate;

  AudioTimeline();
  AudioTimeline(AudioTimeline&&) noexcept;
  AudioTimeline& operator=(AudioTimeline&&) noexcept;
  ~AudioTimeline();
  // Indexes every frame's audio bytes, in order; nothing is decoded yet. `reader` must outlive
  // the timeline.
  static AudioTimeline FromRecording(const RecordingReader& reader);
  // The samples a chunk of `bytes` audio bytes decodes to (whole blocks only).
  static int64_t SamplesIn(size_t bytes) {
    return static_cast<int64_t>(bytes / Wav49Decoder::BlockBytes * Wav49Decoder::BlockSamples);
  }

  // Decodes one more chunk onto the end of a stream held in memory (a timeline not made from a
  // recording).
  void Append(const uint8_t* data, size_t size);
  int64_t SampleCount() const { return total_; }
  int64_t DurationMs() const { return total_ * 1000 / SampleRate; }
  // Copies up to `count` samples from sample `first` on into `out`; returns how many there were
  // (0 at or past the end). Decodes what it needs; throws RecordingFormatError when the file
  // cannot be read.
  size_t Read(int64_t first, int16_t* out, size_t count) const;
  // The sample that plays `ms` after the start (may lie past the end).
  static int64_t SampleAt(int64_t ms) { return ms * SampleRate / 1000; }

 private:
  struct Chunk {
    size_t frame;
    int64_t first;  // its first sample in the stream
  };
  // Starts decoding afresh at the chunk that holds sample `at`.
  void Restart(int64_t at) const;

  const RecordingReader* reader_ = nullptr;  // null: the stream is all in window_
  std::vector<Chunk> chunks_;
  int64_t total_ = 0;
  mutable std::unique_ptr<Wav49Decoder> decoder_;
  mutable std::vector<int16_t> window_;  // decoded samples from windowStart_ on
  mutable int64_t windowStart_ = 0;
  mutable size_t nextChunk_ = 0;  // the chunk the decoder takes next
};

}  // namespace quorvane
