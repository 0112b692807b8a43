/*
 * Resamples a whole clip to 48000 Hz floats and encodes it into one stream of a MediaContainer.
 * The constructor resamples, opens the codec and adds the stream. EncodeUntil may then be called
 * with rising times, and Finish once at the end; both go through EncodeFrame and Send, with next_
 * marking how far the samples are used up.
 */
#include "export/AudioStreamEncoder.h"

#include <algorithm>
#include <cstring>

#include "export/FfmpegHandles.h"
#include "export/MediaContainer.h"

namespace quorvane {

using ffmpeg::Check;

namespace {

// The whole clip at once: 48000 float samples a second, a minute in 11 MB.
std::vector<float> Resample(const std::vector<int16_t>& in, int inputRate) {
  std::vector<float> out;
  if (in.empty()) return out;
  SwrContext* raw = nullptr;
  AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;  // not const: swr_alloc_set_opts2 of FFmpeg 5 wants it so
  Check(swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_FLT, AudioStreamEncoder::OutputRate, &mono, AV_SAMPLE_FMT_S16,
                            inputRate, 0, nullptr),
        "cannot set up the resampler");
  ffmpeg::ResampleContext swr(raw);
  Check(swr_init(swr.get()), "cannot set up the resampler");
  // One buffer takes both the conversion and the tail flushed after it, so the estimate gets 64
  // samples to spare.
  const int64_t room = swr_get_out_samples(swr.get(), static_cast<int>(in.size())) + 64;
  out.resize(static_cast<size_t>(room));
  const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(in.data())};
  uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(out.data())};
  int got = Check(swr_convert(swr.get(), dst, static_cast<int>(room), src, static_cast<int>(in.size())), "resampling");
  size_t total = static_cast<size_t>(got);
  // What the filter still holds: the tail of the sound.
  dst[0] = reinterpret_cast<uint8_t*>(out.data() + total);
  // A null input makes the resampler give out the samples it still holds back, written right
  // behind the first part.
  got = Check(swr_convert(swr.get(), dst, static_cast<int>(room - static_cast<int64_t>(total)), nullptr, 0),
              "resampling");
  // The sum may pass the clip's length, so it is capped next: 8000 samples at 8000 Hz leave at
  // most 48000.
  total += static_cast<size_t>(got);
  // Exactly the input's length at the new rate.
  out.resize(std::min(total, static_cast<size_t>(in.size() * int64_t{AudioStreamEncoder::OutputRate} / inputRate)));
  return out;
}

}  // namespace

AudioStreamEncoder::AudioStreamEncoder(MediaContainer& container, const std::string& name,
                                       const std::vector<int16_t>& samples, int inputRate)
    : container_(container), samples_(Resample(samples, inputRate)) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
  if (!codec) throw ExportError("this FFmpeg has no " + name + " encoder");
  ffmpeg::CodecContext c(avcodec_alloc_context3(codec));
  ffmpeg::Frame frame(av_frame_alloc());
  if (!c || !frame) throw ExportError("out of memory");
  c->sample_rate = OutputRate;
  c->time_base = AVRational{1, OutputRate};
  const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  Check(av_channel_layout_copy(&c->ch_layout, &mono), "cannot describe the sound");
  // Planar or packed float: with one channel they lie alike.
  c->sample_fmt = AV_SAMPLE_FMT_FLTP;
  // Takes the first float format the codec lists; planar float stands if it lists none.
  for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
    if (*f == AV_SAMPLE_FMT_FLT || *f == AV_SAMPLE_FMT_FLTP) {
      c->sample_fmt = *f;
      break;
    }
  c->bit_rate = 64000;
  // Must be set before the codec is opened, which is when it decides where its headers go.
  if (container.WantsGlobalHeader()) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  Check(avcodec_open2(c.get(), codec, nullptr), "cannot start the " + name + " encoder");
  stream_ = container.AddStream(c.get());
  frame->format = c->sample_fmt;
  frame->sample_rate = OutputRate;
  Check(av_channel_layout_copy(&frame->ch_layout, &mono), "cannot describe the sound");
  // frame_size is known only after opening; codecs that set no fixed size leave it 0 and get 1024.
  frame->nb_samples = c->frame_size > 0 ? c->frame_size : 1024;
  Check(av_frame_get_buffer(frame.get(), 0), "cannot hold the sound");
  // Ownership passes to the raw members as the last step. If anything above throws, the destructor
  // does not run and the handles free both objects.
  codec_ = c.release();
  frame_ = frame.release();
}

AudioStreamEncoder::~AudioStreamEncoder() {
  av_frame_free(&frame_);
  avcodec_free_context(&codec_);
}

// Encodes the full frames that end by ms: 100 ms is 4800 samples, so with 1024 a frame four go out
// and next_ stops at 4096. The remainder waits for a later call.
void AudioStreamEncoder::EncodeUntil(int64_t ms) {
  const int64_t until = std::min<int64_t>(static_cast<int64_t>(samples_.size()), ms * OutputRate / 1000);
  while (next_ + frame_->nb_samples <= until) EncodeFrame(next_, frame_->nb_samples);
}

// Sends what is left, the last frame possibly short, then a null frame that puts the codec into
// draining. An encoder in that state takes no more frames.
void AudioStreamEncoder::Finish() {
  const int64_t size = static_cast<int64_t>(samples_.size());
  while (next_ < size) EncodeFrame(next_, std::min<int64_t>(frame_->nb_samples, size - next_));
  Send(nullptr);
}

void AudioStreamEncoder::EncodeFrame(int64_t first, int64_t count) {
  // The encoder may still hold a reference to the last frame's buffer, so it must not be
  // overwritten in place.
  Check(av_frame_make_writable(frame_), "cannot hold the sound");
  float* out = reinterpret_cast<float*>(frame_->data[0]);
  std::memcpy(out, samples_.data() + first, static_cast<size_t>(count) * sizeof(float));
  // The last frame: cut short where the codec allows it, else padded with silence.
  std::fill(out + count, out + frame_->nb_samples, 0.0f);
  // The smaller count stays on frame_, which does no harm because a short frame is the last one
  // Finish encodes.
  if (codec_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) frame_->nb_samples = static_cast<int>(count);
  // The time base is 1/48000 s, so the index of the first sample is the timestamp.
  frame_->pts = first;
  Send(frame_);
  next_ = first + count;
}

void AudioStreamEncoder::Send(AVFrame* frame) {
  Check(avcodec_send_frame(codec_, frame), "the sound encoder refused the sound");
  ffmpeg::Packet packet(av_packet_alloc());
  if (!packet) throw ExportError("out of memory");
  for (;;) {
    const int r = avcodec_receive_packet(codec_, packet.get());
    // EAGAIN means the codec wants more input, EOF that it is drained. Reading until one of them
    // comes leaves it ready for the next frame.
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
    Check(r, "the sound encoder failed");
    container_.Write(packet.get(), stream_, codec_);
    av_packet_unref(packet.get());
  }
}

}  // namespace quorvane
