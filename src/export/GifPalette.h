#pragma once
// A GIF's colours in two passes over the clip, with FFmpeg's palette filters: the first pass
// studies every picture and makes one palette of 256 colours for the whole clip; the second maps
// each picture onto it with error diffusion (Sierra's two-row filter), which hides the banding
// a few colours would give gradients. Only the rectangle that changed since the picture before is
// mapped again: a screen mostly stands still, and the rest keeps its dots (which the encoder's
// cropping to the changed area then finds alike).
#include <cstdint>
#include <functional>

struct AVFilterGraph;
struct AVFilterContext;
struct AVFrame;

namespace quorvane {

class GifPalette {
 public:
  using FrameSink = std::function<void(AVFrame*)>;  // a PAL8 frame, pts in frames

  GifPalette(int32_t width, int32_t height, int32_t rateNum, int32_t rateDen);
  ~GifPalette();
  GifPalette(const GifPalette&) = delete;
  GifPalette& operator=(const GifPalette&) = delete;

  // First pass: one picture (Width x Height of 0x00RRGGBB words, `pitch` words a row).
  void Study(const uint32_t* xrgb, int32_t pitch, int64_t index);
  // Ends the first pass.
  void MakePalette();
  // Second pass: hands the mapped frames that are ready to `sink`.
  void Map(const uint32_t* xrgb, int32_t pitch, int64_t index, const FrameSink& sink);
  // Ends the second pass.
  void FinishMapping(const FrameSink& sink);

 private:
  void Push(AVFilterContext* source, const uint32_t* xrgb, int32_t pitch, int64_t index);
  void Drain(const FrameSink& sink);

  int32_t width_, height_, rateNum_, rateDen_;
  AVFilterGraph* study_ = nullptr;
  AVFilterGraph* map_ = nullptr;
  AVFilterContext* studyIn_ = nullptr;
  AVFilterContext* studyOut_ = nullptr;
  AVFilterContext* mapIn_ = nullptr;
  AVFilterContext* mapOut_ = nullptr;
  AVFrame* frame_ = nullptr;  // what the sinks hand out
};

}  // namespace quorvane
