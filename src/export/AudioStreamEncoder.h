#pragma once
// The sound stream of an export: the recording's 8000 Hz mono samples resampled to the codec's
// rate and format (AAC or Opus at 48000 Hz) and encoded in the codec's frame size, fed up to a
// time as the pictures go out so that the muxer need not hold much back.
#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;

namespace quorvane {

class MediaContainer;

class AudioStreamEncoder {
 public:
  static constexpr int OutputRate = 48000;

  // `codec`: "aac" or "libopus"; `samples`: the clip's sound at `inputRate`, from its start.
  AudioStreamEncoder(MediaContainer& container, const std::string& codec, const std::vector<int16_t>& samples,
                     int inputRate);
  ~AudioStreamEncoder();
  AudioStreamEncoder(const AudioStreamEncoder&) = delete;
  AudioStreamEncoder& operator=(const AudioStreamEncoder&) = delete;

  // Encodes every whole codec frame that starts before `ms`.
  void EncodeUntil(int64_t ms);
  // Encodes the rest, the last frame padded with silence, and drains the codec.
  void Finish();

 private:
  void EncodeFrame(int64_t first, int64_t count);
  void Send(AVFrame* frame);

  MediaContainer& container_;
  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;
  std::vector<float> samples_;  // at OutputRate
  int64_t next_ = 0;            // first sample not yet encoded
  int stream_ = -1;
};

}  // namespace quorvane
