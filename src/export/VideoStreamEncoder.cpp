/*
 * Feeds pictures to an FFmpeg encoder and passes the packets it gives back to the container. The
 * constructor opens the codec and adds its stream; Encode() converts into one frame kept between
 * calls, EncodeFrame() takes a ready one, and both end in Send(). Because the frame is kept, a
 * list of changed rows is enough: the other rows still hold the picture before. Finish() must
 * follow the last picture and come before the container's trailer, as the destructor does not
 * drain the codec.
 */
#include "export/VideoStreamEncoder.h"

extern "C" {
#include <libavutil/opt.h>
}

#include "export/FfmpegHandles.h"
#include "export/MediaContainer.h"
#include "export/YuvConverter.h"

namespace quorvane {

using ffmpeg::Check;

VideoStreamEncoder::VideoStreamEncoder(MediaContainer& container, const Settings& s) : container_(container) {
  const AVCodec* codec = avcodec_find_encoder_by_name(s.codec.c_str());
  if (!codec) throw ExportError("this FFmpeg has no " + s.codec + " encoder");
  // Local handles own these until the last lines: a constructor that throws does not run the
  // destructor, so raw members would leak.
  ffmpeg::CodecContext c(avcodec_alloc_context3(codec));
  ffmpeg::Frame frame(av_frame_alloc());
  if (!c || !frame) throw ExportError("out of memory");
  c->width = s.width;
  c->height = s.height;
  // One tick is one frame, so a pts simply counts frames: 30000/1001 frames a second give a time
  // base of 1001/30000.
  c->time_base = AVRational{s.rateDen, s.rateNum};
  c->framerate = AVRational{s.rateNum, s.rateDen};
  c->sample_aspect_ratio = AVRational{1, 1};
  const bool gif = s.codec == "gif";
  c->pix_fmt = gif ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_YUV420P;
  AVDictionary* options = nullptr;
  if (!gif) {
    c->color_range = AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    // 30000/1001 frames a second give 299; the lower bound of 1 catches rates so low that the
    // division yields 0.
    c->gop_size = std::max(1, 10 * s.rateNum / s.rateDen);  // a key frame every 10 s for seeking
    av_dict_set_int(&options, "crf", s.crf, 0);
  }
  if (s.codec == "libx264") {
    av_dict_set(&options, "preset", "veryfast", 0);
  } else if (s.codec == "libvpx-vp9") {
    c->bit_rate = 0;  // constant quality
    av_dict_set(&options, "deadline", "good", 0);
    av_dict_set(&options, "cpu-used", "5", 0);
    av_dict_set(&options, "row-mt", "1", 0);
  }
  // Has to be set before the codec is opened, since that is when it prepares its setup data.
  if (container.WantsGlobalHeader()) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int opened = avcodec_open2(c.get(), codec, &options);
  // Freed before the check, because an exception from there would skip it.
  av_dict_free(&options);
  Check(opened, "cannot start the " + s.codec + " encoder");
  stream_ = container.AddStream(c.get());

  // A GIF needs no buffer here, as its frames come ready through EncodeFrame().
  if (!gif) {
    frame->format = c->pix_fmt;
    frame->width = s.width;
    frame->height = s.height;
    frame->color_range = c->color_range;
    frame->colorspace = c->colorspace;
    Check(av_frame_get_buffer(frame.get(), 0), "cannot hold a picture");
  }
  codec_ = c.release();
  frame_ = frame.release();
}

VideoStreamEncoder::~VideoStreamEncoder() {
  av_frame_free(&frame_);
  avcodec_free_context(&codec_);
}

void VideoStreamEncoder::Encode(const uint32_t* xrgb, int32_t pitchWords, int64_t index,
                                const std::vector<std::pair<int32_t, int32_t>>* changedRows) {
  // Should the codec still hold the last picture, this gives a fresh buffer with a copy of it.
  Check(av_frame_make_writable(frame_), "cannot hold a picture");
  const YuvConverter::Planes planes{frame_->data[0],     frame_->data[1],     frame_->data[2],
                                    frame_->linesize[0], frame_->linesize[1], frame_->linesize[2]};
  // The first picture is converted whole whatever rows are listed, since the new buffer holds
  // nothing to build on.
  if (!changedRows || !converted_) {
    YuvConverter::Convert(xrgb, pitchWords, codec_->width, codec_->height, 0, codec_->height, planes);
    converted_ = true;
  } else {
    for (const auto& [top, bottom] : *changedRows)
      YuvConverter::Convert(xrgb, pitchWords, codec_->width, codec_->height, top, bottom, planes);
  }
  frame_->pts = index;
  Send(frame_);
}

void VideoStreamEncoder::EncodeFrame(AVFrame* frame) { Send(frame); }

void VideoStreamEncoder::Finish() { Send(nullptr); }

// One picture may yield no packet or several, so packets are taken until the codec wants more
// input (EAGAIN) or, after the null frame that starts draining, has no more (EOF). Emptying it
// each time also leaves it ready to accept the next picture.
void VideoStreamEncoder::Send(AVFrame* frame) {
  Check(avcodec_send_frame(codec_, frame), "the video encoder refused a picture");
  ffmpeg::Packet packet(av_packet_alloc());
  if (!packet) throw ExportError("out of memory");
  for (;;) {
    const int r = avcodec_receive_packet(codec_, packet.get());
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
    Check(r, "the video encoder failed");
    container_.Write(packet.get(), stream_, codec_);
    av_packet_unref(packet.get());
  }
}

}  // namespace quorvane
