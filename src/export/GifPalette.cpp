/*
 * Makes GIF pictures in two passes over the same clip, each through its own FFmpeg filter graph.
 * The first pass feeds every picture to palettegen, which yields one palette at the end; the
 * second maps each picture onto that palette with paletteuse and hands the results to a sink. The
 * calls must run in this order: Study for each picture, MakePalette once, Map for each picture,
 * then FinishMapping.
 */
#include "export/GifPalette.h"

#include <cstddef>
#include <string>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/pixdesc.h>
}

#include "export/FfmpegHandles.h"

namespace quorvane {

using ffmpeg::Check;

namespace {

// The graph owns the filter it creates; the returned pointer is borrowed and dies with the graph.
AVFilterContext* AddFilter(AVFilterGraph* graph, const char* filter, const char* name, const std::string& args) {
  AVFilterContext* f = nullptr;
  Check(avfilter_graph_create_filter(&f, avfilter_get_by_name(filter), name, args.empty() ? nullptr : args.c_str(),
                                     nullptr, graph),
        std::string("cannot set up the GIF filter ") + filter);
  return f;
}

// The time base is the rate turned over, so timestamps count pictures: a rate of 30000/1001 gives
// time_base=1001/30000.
std::string SourceArgs(int32_t w, int32_t h, const char* format, int32_t num, int32_t den) {
  return "video_size=" + std::to_string(w) + "x" + std::to_string(h) + ":pix_fmt=" + format +
         ":time_base=" + std::to_string(den) + "/" + std::to_string(num) + ":pixel_aspect=1/1";
}

}  // namespace

// Local handles own the graph and the frame until every step has succeeded. A constructor that
// throws gets no destructor call, so releasing them into the members earlier would leak them.
GifPalette::GifPalette(int32_t width, int32_t height, int32_t rateNum, int32_t rateDen)
    : width_(width), height_(height), rateNum_(rateNum), rateDen_(rateDen) {
  ffmpeg::FilterGraph study(avfilter_graph_alloc());
  ffmpeg::Frame frame(av_frame_alloc());
  if (!study || !frame) throw ExportError("out of memory");
  studyIn_ = AddFilter(study.get(), "buffer", "in",
                       SourceArgs(width, height, av_get_pix_fmt_name(AV_PIX_FMT_RGB32), rateNum, rateDen));
  // With no entry reserved for transparency, all 256 go to colours.
  AVFilterContext* gen = AddFilter(study.get(), "palettegen", "palettegen", "max_colors=256:reserve_transparent=0");
  studyOut_ = AddFilter(study.get(), "buffersink", "out", "");
  Check(avfilter_link(studyIn_, 0, gen, 0), "cannot link the GIF filters");
  Check(avfilter_link(gen, 0, studyOut_, 0), "cannot link the GIF filters");
  Check(avfilter_graph_config(study.get(), nullptr), "cannot set up the GIF palette");
  study_ = study.release();
  frame_ = frame.release();
}

// The filter pointers need no freeing of their own, as they go with their graphs. After
// MakePalette the study graph is already null, which the free call accepts.
GifPalette::~GifPalette() {
  av_frame_free(&frame_);
  avfilter_graph_free(&study_);
  avfilter_graph_free(&map_);
}

// Copies the picture, so the caller may reuse its buffer afterwards. The pitch counts 32-bit
// words, not bytes.
void GifPalette::Push(AVFilterContext* source, const uint32_t* xrgb, int32_t pitch, int64_t index) {
  ffmpeg::Frame f(av_frame_alloc());
  if (!f) throw ExportError("out of memory");
  // Opaque 0xAARRGGBB words, the format both palette filters take: handed bgr0, the graph would
  // put a conversion of its own between (a third of the export's time at 1920x1080).
  f->format = AV_PIX_FMT_RGB32;
  f->width = width_;
  f->height = height_;
  // Format and size must be set before this call, which works out the buffer from them.
  Check(av_frame_get_buffer(f.get(), 0), "cannot hold a picture");
  for (int32_t y = 0; y < height_; ++y) {
    const uint32_t* from = xrgb + static_cast<ptrdiff_t>(y) * pitch;
    // Here linesize is in bytes and may exceed four times the width, hence the byte arithmetic
    // before the cast.
    auto* to = reinterpret_cast<uint32_t*>(f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0]);
    // Forces the alpha byte to opaque: 0x00123456 becomes 0xff123456.
    for (int32_t x = 0; x < width_; ++x) to[x] = from[x] | 0xff000000u;
  }
  f->pts = index;
  // Pushed through the graph at once: left in the source's queue until the palette is asked for,
  // every picture of the clip would stay in memory.
  Check(av_buffersrc_add_frame_flags(source, f.get(), AV_BUFFERSRC_FLAG_PUSH), "the GIF filter refused a picture");
}

void GifPalette::Study(const uint32_t* xrgb, int32_t pitch, int64_t index) { Push(studyIn_, xrgb, pitch, index); }

void GifPalette::MakePalette() {
  // A null frame marks the end of input. palettegen gives out its palette only then, so the fetch
  // below depends on it.
  Check(av_buffersrc_add_frame(studyIn_, nullptr), "cannot end the palette's pass");
  ffmpeg::Frame palette(av_frame_alloc());
  if (!palette) throw ExportError("out of memory");
  Check(av_buffersink_get_frame(studyOut_, palette.get()), "cannot make the GIF's palette");

  ffmpeg::FilterGraph map(avfilter_graph_alloc());
  if (!map) throw ExportError("out of memory");
  mapIn_ = AddFilter(map.get(), "buffer", "in",
                     SourceArgs(width_, height_, av_get_pix_fmt_name(AV_PIX_FMT_RGB32), rateNum_, rateDen_));
  // Format and size are read from the palette frame itself, so that the second graph's input
  // agrees with what the first produced.
  const char* paletteFormat = av_get_pix_fmt_name(static_cast<AVPixelFormat>(palette->format));
  AVFilterContext* paletteIn = AddFilter(
      map.get(), "buffer", "palette", SourceArgs(palette->width, palette->height, paletteFormat, rateNum_, rateDen_));
  // Rectangle mode limits the work to the area that changed, so still parts don't get fresh dither
  // noise in each picture.
  AVFilterContext* use = AddFilter(map.get(), "paletteuse", "paletteuse", "dither=sierra2_4a:diff_mode=rectangle");
  mapOut_ = AddFilter(map.get(), "buffersink", "out", "");
  // Input 0 of paletteuse takes the pictures and input 1 the palette.
  Check(avfilter_link(mapIn_, 0, use, 0), "cannot link the GIF filters");
  Check(avfilter_link(paletteIn, 0, use, 1), "cannot link the GIF filters");
  Check(avfilter_link(use, 0, mapOut_, 0), "cannot link the GIF filters");
  Check(avfilter_graph_config(map.get(), nullptr), "cannot set up the GIF's dithering");
  // One palette for every picture: the filter keeps using it after its input ends.
  palette->pts = 0;
  // Hands the frame's reference to the graph, so the palette's properties have to be read before
  // this.
  Check(av_buffersrc_add_frame(paletteIn, palette.get()), "cannot hand over the palette");
  Check(av_buffersrc_add_frame(paletteIn, nullptr), "cannot hand over the palette");
  map_ = map.release();
  // The study filters die here, so Study must not be called from now on.
  avfilter_graph_free(&study_);
}

// One call may give the sink no picture or several, since the graph decides when output is ready.
void GifPalette::Map(const uint32_t* xrgb, int32_t pitch, int64_t index, const FrameSink& sink) {
  Push(mapIn_, xrgb, pitch, index);
  Drain(sink);
}

// Ending the input lets out whatever the graph still holds; without it the last pictures could be
// missing.
void GifPalette::FinishMapping(const FrameSink& sink) {
  Check(av_buffersrc_add_frame(mapIn_, nullptr), "cannot end the GIF's pass");
  Drain(sink);
}

void GifPalette::Drain(const FrameSink& sink) {
  for (;;) {
    const int r = av_buffersink_get_frame(mapOut_, frame_);
    // Neither code is an error: the first means that more input is needed, the second that the
    // graph has finished.
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
    Check(r, "the GIF's dithering failed");
    // The same frame is reused for each picture and emptied right after the call, so a sink that
    // keeps a picture needs its own reference or copy.
    sink(frame_);
    av_frame_unref(frame_);
  }
}

}  // namespace quorvane
