#pragma once
// The sound of a recording as one stream from its first sample. The microphone hands its
// buffers over late (up to one buffer behind the frame that carries them), so the chunks are
// not tied to their frames: they are joined in order and played from time 0.
#include <cstdint>
#include <memory>
#include <vector>

#include "player/Wav49Decoder.h"
#include "format/RecordingReader.h"

namespace quorvane {

class AudioTimeline {
 public:
  static constexpr int SampleRate = Wav49Decoder::SampleRate;

  AudioTimeline();
  // Decodes every frame's audio bytes, in order.
  static AudioTimeline FromRecording(const RecordingReader& reader);

  // Decodes one more chunk onto the end of the stream.
  void Append(const uint8_t* data, size_t size);
  const std::vector<int16_t>& Samples() const { return samples_; }
  int64_t DurationMs() const { return static_cast<int64_t>(samples_.size()) * 1000 / SampleRate; }
  // The sample that plays `ms` after the start (may lie past the end).
  static int64_t SampleAt(int64_t ms) { return ms * SampleRate / 1000; }

 private:
  std::unique_ptr<Wav49Decoder> decoder_;
  std::vector<int16_t> samples_;
};

}  // namespace quorvane
