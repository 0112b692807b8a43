/*
 * Writes encoded packets into a media file through FFmpeg's muxers. The streams are added first,
 * then Start writes the header, Write takes the packets and Finish writes the trailer.
 */
#include "export/MediaContainer.h"

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include "export/FfmpegHandles.h"

namespace quorvane {

using ffmpeg::Check;

MediaContainer::MediaContainer(const std::string& muxer, const std::string& path) : path_(path) {
  Check(avformat_alloc_output_context2(&format_, nullptr, muxer.c_str(), path.c_str()), "cannot make a " + muxer);
}

MediaContainer::~MediaContainer() {
  // Still open only when Finish was not reached; avio_closep nulls the pointer, so the file is not
  // closed twice.
  if (format_->pb) avio_closep(&format_->pb);
  avformat_free_context(format_);
}

void MediaContainer::QuietLibraryLog() { av_log_set_level(AV_LOG_FATAL); }

bool MediaContainer::WantsGlobalHeader() const { return format_->oformat->flags & AVFMT_GLOBALHEADER; }

// The encoder must already be open, as its parameters are copied here. The returned index is what
// Write expects.
int MediaContainer::AddStream(const AVCodecContext* encoder) {
  AVStream* s = avformat_new_stream(format_, nullptr);
  if (!s) throw ExportError("cannot add a stream: out of memory");
  Check(avcodec_parameters_from_context(s->codecpar, encoder), "cannot describe a stream");
  s->time_base = encoder->time_base;
  if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) s->avg_frame_rate = encoder->framerate;
  return s->index;
}

void MediaContainer::Start(const std::string& options) {
  Check(avio_open(&format_->pb, path_.c_str(), AVIO_FLAG_WRITE), "cannot write " + path_);
  AVDictionary* dict = nullptr;
  av_dict_parse_string(&dict, options.c_str(), "=", ":", 0);
  const int r = avformat_write_header(format_, &dict);
  // Freed before the check, so a failed header does not leak the options.
  av_dict_free(&dict);
  Check(r, "cannot write the header of " + path_);
  started_ = true;
}

void MediaContainer::Write(AVPacket* packet, int index, const AVCodecContext* encoder) {
  packet->stream_index = index;
  // The muxer may choose its own time base when the header is written. WebM counts milliseconds,
  // so timestamp 3 at 1/30 becomes 100.
  av_packet_rescale_ts(packet, encoder->time_base, format_->streams[index]->time_base);
  Check(av_interleaved_write_frame(format_, packet), "cannot write to " + path_);
}

void MediaContainer::Finish() {
  Check(av_write_trailer(format_), "cannot finish " + path_);
  // Closing flushes buffered data, so a write error may show up only here.
  Check(avio_closep(&format_->pb), "cannot close " + path_);
}

}  // namespace quorvane
