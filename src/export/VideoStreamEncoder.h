#pragma once
// The video stream of an export: the codec (H.264, VP9 or GIF) set up for the clip, fed with
// pictures of 0x00RRGGBB words that it converts to the codec's pixel format (H.264 and VP9:
// yuv420p with BT.709 colours, tagged as such), or with frames already in that format (a GIF's
// PAL8 frames from its palette).
#include <cstdint>
#include <memory>
#include <string>

struct AVCodecContext;
struct AVFrame;
struct SwsContext;

namespace quorvane {

class MediaContainer;

class VideoStreamEncoder {
 public:
  struct Settings {
    std::string codec;  // "libx264", "libvpx-vp9", "gif"
    int32_t width = 0, height = 0;
    int32_t rateNum = 1, rateDen = 1;  // frames a second
    int32_t crf = 20;
  };

  VideoStreamEncoder(MediaContainer& container, const Settings& settings);
  ~VideoStreamEncoder();
  VideoStreamEncoder(const VideoStreamEncoder&) = delete;
  VideoStreamEncoder& operator=(const VideoStreamEncoder&) = delete;

  // Encodes the picture's top left Width x Height as frame `index` (its time is index / rate).
  void Encode(const uint32_t* xrgb, int32_t pitchWords, int64_t index);
  // Encodes a frame in the codec's own format; its pts counts frames.
  void EncodeFrame(AVFrame* frame);
  // Drains what the codec holds back.
  void Finish();

 private:
  void Send(AVFrame* frame);

  MediaContainer& container_;
  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwsContext* convert_ = nullptr;
  int stream_ = -1;
};

}  // namespace quorvane
