#include "player/AudioTimeline.h"

namespace quorvane {

AudioTimeline::AudioTimeline() : decoder_(std::make_unique<Wav49Decoder>()) {}

AudioTimeline AudioTimeline::FromRecording(const RecordingReader& reader) {
  AudioTimeline t;
  t.samples_.reserve(static_cast<size_t>(reader.TotalAudioBytes()) / Wav49Decoder::BlockBytes *
                     Wav49Decoder::BlockSamples);
  for (size_t i = 0; i < reader.Frames().size(); ++i) {
    if (reader.Frames()[i].AudioSize == 0) continue;
    const std::vector<uint8_t> chunk = reader.ReadAudio(i);
    t.Append(chunk.data(), chunk.size());
  }
  return t;
}

void AudioTimeline::Append(const uint8_t* data, size_t size) { decoder_->Decode(data, size, samples_); }

}  // namespace quorvane
