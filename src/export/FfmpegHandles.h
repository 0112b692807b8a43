/*
 * Ties FFmpeg's C objects to unique_ptr, so that an exception halfway through a setup releases
 * what was already allocated, and turns FFmpeg's error codes into exceptions through Check.
 */
#pragma once
// Owners of FFmpeg's objects: each frees its object the way FFmpeg asks for.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

#include "export/ExportError.h"

namespace quorvane::ffmpeg {

// FFmpeg's free functions mostly take the pointer's address and null it. Here that clears only the
// deleter's own parameter, which is harmless as unique_ptr is done with it.
struct CodecContextFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFree {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct ResampleFree {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FilterGraphFree {
  void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};

using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using ScaleContext = std::unique_ptr<SwsContext, ScaleFree>;
using ResampleContext = std::unique_ptr<SwrContext, ResampleFree>;
using FilterGraph = std::unique_ptr<AVFilterGraph, FilterGraphFree>;

inline std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Throws ExportError "`what`: FFmpeg's reason" when `code` is an error; returns it otherwise.
inline int Check(int code, const std::string& what) {
  // FFmpeg's errors are negative. Zero and positive results pass through, so a call that returns a
  // count or an index can be wrapped too.
  if (code < 0) throw ExportError(what + ": " + ErrorText(code));
  return code;
}

}  // namespace quorvane::ffmpeg
