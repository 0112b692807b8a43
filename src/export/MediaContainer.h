#pragma once
// The output file of an MP4, WebM or GIF export: FFmpeg's muxer over a file, its streams, and
// the packets written to them in time order.
#include <string>

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVStream;

namespace quorvane {

class MediaContainer {
 public:
  // `muxer`: FFmpeg's name ("mp4", "webm", "gif"); `path`: the file written.
  MediaContainer(const std::string& muxer, const std::string& path);
  ~MediaContainer();
  MediaContainer(const MediaContainer&) = delete;
  MediaContainer& operator=(const MediaContainer&) = delete;

  // FFmpeg's own messages off: the exporter says what failed in one line of its own.
  static void QuietLibraryLog();

  // The codecs must put their setup in the stream header rather than in the packets.
  bool WantsGlobalHeader() const;
  // A stream for an opened encoder; returns its index.
  int AddStream(const AVCodecContext* encoder);
  // Opens the file and writes the header; `options` as "key=value:key=value" for the muxer.
  void Start(const std::string& options);
  // Writes one encoded packet of stream `index`, its times in the encoder's time base.
  void Write(AVPacket* packet, int index, const AVCodecContext* encoder);
  // Writes the trailer and closes the file; failures throw ExportError.
  void Finish();

 private:
  AVFormatContext* format_ = nullptr;
  std::string path_;
  bool started_ = false;
};

}  // namespace quorvane
