#pragma once
// The video stream of an export: the codec (H.264, VP9 or GIF) set up for the clip, fed with
// pictures of 0x00RRGGBB words that it converts to the codec's pixel format (H.264 and VP9:
// yuv420p with BT.709 colours, tagged as such; only the rows that changed are converted again), or with frames already
// in that format (a GIF's PAL8 frames from its palette).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct AVCodecContext;
struct AVFrame;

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
  // `changedRows` (top, bottom): the only rows that differ from the picture before; nullptr:
  // any may.
  void Encode(const uint32_t* xrgb, int32_t pitchWords, int64_t index,
              const std::vector<std::pair<int32_t, int32_t>>* changedRows = nullptr);
  // Encodes a frame in the codec's own format; its pts counts frames.
  void EncodeFrame(AVFrame* frame);
  // Drains what the codec holds back.
  void Finish();

 private:
  void Send(AVFrame* frame);

  MediaContainer& container_;
  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_ = -1;
  bool converted_ = false;  // the frame holds a whole picture
};

}  // namespace quorvane
