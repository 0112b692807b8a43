/*
 * Turns an opened recording into one finished output. Run lays out the clip with FrameTiming,
 * settles the picture size and refuses bad ranges and sizes before any rendering, then takes each
 * output frame from PictureSource. From there PNG pictures go to one staged file each, while MP4,
 * WebM and GIF share a single container and video encoder. GIF walks the clip twice, once to study
 * colours and once to map them. Staged files are committed only after all writing is done, and the
 * stop flag is looked at before each frame.
 */
#include "export/ExportJob.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/AudioStreamEncoder.h"
#include "export/ExportError.h"
#include "export/FrameNamePattern.h"
#include "export/FrameTiming.h"
#include "export/GifPalette.h"
#include "export/MediaContainer.h"
#include "export/PictureScaler.h"
#include "export/ProgressLine.h"
#include "export/ScreenRenderer.h"
#include "export/VideoStreamEncoder.h"
#include "format/RecordingFormatError.h"
#include "player/AudioTimeline.h"
#include "player/PngWriter.h"
#include "util/StagedOutput.h"

namespace quorvane {

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system's time during a long export cannot bend the
// elapsed time.
int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The picture of output frame k: the screen at the frame due, scaled if asked, with the marks.
class PictureSource {
 public:
  PictureSource(ScreenRenderer& renderer, const FrameTiming& timing, int32_t width, int32_t height)
      : renderer_(renderer), timing_(timing), width_(width), height_(height) {
    // The scaler exists only when the sizes differ; its absence is what At tests to choose the
    // direct path.
    if (width != renderer.Width() || height != renderer.Height())
      scaler_ = std::make_unique<PictureScaler>(renderer.Width(), renderer.Height(), width, height);
  }
  // The picture and its pitch in words. `changed` gets the rows that differ from the picture
  // before; false: any may.
  const uint32_t* At(size_t k, int32_t& pitch, std::vector<std::pair<int32_t, int32_t>>* changed = nullptr) {
    bool some = false;
    renderer_.ShowFrame(timing_.SourceFrame(k));
    const int64_t position = timing_.OutputTimeMs(k);
    if (!scaler_) {
      pitch = renderer_.Width();
      const uint32_t* picture = renderer_.Compose(position);
      some = renderer_.TakeChangedRows(rows_);
      if (changed) *changed = rows_;
      some_ = some;
      return picture;
    }
    // Only the bare screen is scaled. The marks are painted afterwards straight onto the scaled
    // picture, with their own factor (1280 / 1920 = 0.67, say), so they are not resampled with it.
    scaler_->Scale(renderer_.Screen());
    renderer_.PaintMarks(position, static_cast<double>(width_) / renderer_.Width(), scaler_->Picture().data(), width_,
                         height_);
    pitch = width_;
    // A scaled picture has no row list, and `changed` is left untouched here. The false flag makes
    // Run pass a null list to the encoder instead of stale rows.
    some_ = false;
    return scaler_->Picture().data();
  }
  bool SomeRowsChanged() const { return some_; }

 private:
  ScreenRenderer& renderer_;
  const FrameTiming& timing_;
  int32_t width_, height_;
  std::unique_ptr<PictureScaler> scaler_;
  std::vector<std::pair<int32_t, int32_t>> rows_;
  bool some_ = false;
};

// Empty when the video encoder takes a picture of w x h; otherwise why not. H.264's largest
// level (6.2) holds 139264 macroblocks of 16x16 a picture (libx264 takes long narrow pictures
// beyond its side limit); VP9's largest level takes 16384 pixels a side and 35651584 a picture.
std::string VideoSizeLimit(bool h264, int32_t w, int32_t h) {
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  if (h264) {
    // Partly filled blocks count as whole ones: 1080 rows need (1080 + 15) / 16 = 68. A picture of
    // 8192x4352 is 512 x 272 = 139264 blocks and just passes.
    const int64_t mbW = (int64_t{w} + 15) / 16, mbH = (int64_t{h} + 15) / 16;
    if (mbW * mbH > 139264)
      return "H.264 (MP4) takes at most 139264 blocks of 16x16 pixels a picture (such as 8192x4352); a " + size +
             " picture is larger";
    return {};
  }
  // The side test is needed beside the area test: 20000x100 is only 2000000 pixels, yet too wide.
  // The product is taken in 64 bits so that large sides cannot overflow it.
  if (w > 16384 || h > 16384 || int64_t{w} * h > 35651584)
    return "VP9 (WebM) takes at most 16384 pixels a side and 35651584 pixels a picture (such as 8192x4352); a " + size +
           " picture is larger";
  return {};
}

}  // namespace

// The command, the stream and the stop flag are kept by reference, so they must outlive the job.
ExportJob::ExportJob(const ExportCommand& command, std::ostream& progress, bool terminal, const std::atomic<bool>& stop)
    : command_(command), progress_(progress), terminal_(terminal), stop_(stop) {}

ExportJob::Summary ExportJob::Run() {
  const Clock::time_point started = Clock::now();
  const ExportCommand& c = command_;
  MediaContainer::QuietLibraryLog();
  const RecordingReader reader = RecordingReader::Open(c.input);
  if (reader.Damaged()) throw RecordingFormatError(reader.Note());
  if (reader.Frames().empty()) throw ExportError("the recording holds no frames");
  const AudioTimeline audio = AudioTimeline::FromRecording(reader);
  const RecordingHeader& h = reader.Header();
  const PlaybackSchedule schedule =
      PlaybackSchedule::For(reader.Frames().size(), reader.Finished(), h.FrameCount, h.DurationMs, audio.DurationMs());
  // FrameTiming has no default constructor, so the optional lets it be built inside the try and
  // used after it. Its invalid_argument becomes an ExportError with the same text.
  std::optional<FrameTiming> timingOrNot;
  try {
    timingOrNot.emplace(schedule, c.fromMs, c.toMs, c.fps);
  } catch (const std::invalid_argument& e) {
    throw ExportError(e.what());
  }
  const FrameTiming& timing = *timingOrNot;

  // The picture's size: scaled with the aspect kept; H.264 and VP9 in yuv420p take even sizes.
  const bool video = c.HasVideoCodec();
  int32_t width = h.Width, height = h.Height;
  // Height follows width: a 1920x1080 screen at --scale 1281 gives 720.56, rounded to 721. Very
  // wide screens are held to at least one row.
  if (c.scaleWidth > 0) {
    // Worked out in double first: a tall screen scaled wide would not fit an int32_t.
    const double scaled = std::max(1.0, std::round(static_cast<double>(h.Height) * c.scaleWidth / h.Width));
    if (scaled > RecordingReader::MaxSide)
      throw ExportError("--scale " + std::to_string(c.scaleWidth) + " would make the " + std::to_string(h.Width) + "x" +
                        std::to_string(h.Height) + " screen " + std::to_string(std::llround(scaled)) +
                        " pixels high; a picture may be at most " + std::to_string(RecordingReader::MaxSide) +
                        " pixels a side");
    width = c.scaleWidth;
    height = static_cast<int32_t>(scaled);
  }
  int32_t encodedWidth = width, encodedHeight = height;
  if (video) {
    // Clearing the lowest bit rounds down to even: 1281x721 becomes 1280x720.
    encodedWidth = std::max(2, width & ~1);
    encodedHeight = std::max(2, height & ~1);
    // Without --scale the picture keeps its odd size: for a 1367x769 screen the encoder is set to
    // 1366x768 while the rows it is handed still have a pitch of 1367.
    if (c.scaleWidth > 0) width = encodedWidth, height = encodedHeight;  // scaled straight to the even size
    // Only an unscaled recording can fail here, since a scaled size has just been raised to at
    // least 2x2.
    if (width < 2 || height < 2) throw ExportError("the picture is too small for " + c.output);
  }
  // The encoders' limits, told before anything is decoded (a large screen takes gigabytes).
  if (c.format == ExportFormat::Mp4 || c.format == ExportFormat::WebM)
    if (const std::string limit = VideoSizeLimit(c.format == ExportFormat::Mp4, encodedWidth, encodedHeight);
        !limit.empty())
      throw ExportError(limit + "; --scale makes the picture smaller");

  // The sound of the clip, from its start.
  std::vector<int16_t> sound;
  if (c.audio && h.HasSound && (c.format == ExportFormat::Mp4 || c.format == ExportFormat::WebM)) {
    // Read as the player reads it, a stretch at a time from the clip's start.
    const int64_t total = audio.SampleCount();
    // Both ends are cut to the sound there is. A clip that starts after the sound has ended gets
    // first == last, an empty buffer and so no audio stream.
    const int64_t first = std::min<int64_t>(AudioTimeline::SampleAt(timing.StartMs()), total);
    const int64_t last = std::min<int64_t>(AudioTimeline::SampleAt(timing.EndMs()), total);
    sound.resize(static_cast<size_t>(last - first));
    size_t got = 0;
    // Read may give less than asked for, so the loop goes on from what it has. A return of 0 ends
    // it, and the buffer is then trimmed so that no unread tail is encoded.
    while (got < sound.size()) {
      const size_t n = audio.Read(first + static_cast<int64_t>(got), sound.data() + got, sound.size() - got);
      if (n == 0) break;
      got += n;
    }
    sound.resize(got);
  }

  ScreenRenderer renderer(reader, schedule, c.pointer, c.clicks);
  PictureSource pictures(renderer, timing, width, height);
  const size_t frames = timing.OutputFrames();
  const bool gif = c.format == ExportFormat::Gif;
  // GIF counts every frame twice, once for each pass: 100 frames make 200 steps, with dithering
  // starting at step 100.
  ProgressLine progress(progress_, terminal_, static_cast<int64_t>(gif ? 2 * frames : frames), timing.DurationMs());
  // Called before each frame and once after the last. Throwing from here unwinds Run before
  // anything is committed, which is how an interrupted export ends.
  auto step = [&](int64_t done, const char* stage) {
    if (stop_) throw ExportError("interrupted");
    progress.Update(done, MsSince(started), stage);
  };

  Summary summary;
  // Taken from the frames written, not from the range asked for, as the count was rounded: 45
  // frames at 30/1 give 1500 ms.
  summary.durationMs = std::llround(static_cast<double>(frames) * 1000.0 * timing.RateDen() / timing.RateNum());
  summary.frames = static_cast<int64_t>(frames);
  summary.width = video ? encodedWidth : width;
  summary.height = video ? encodedHeight : height;

  if (c.format == ExportFormat::PngSequence) {
    std::vector<StagedOutput> files;  // grown as written: `frames` rests on the header's claim
    // PngWriter is handed a vector, so each picture is copied row by row into this one buffer,
    // reused for the whole sequence.
    std::vector<uint32_t> copy(static_cast<size_t>(width) * height);
    for (size_t k = 0; k < frames; ++k) {
      step(static_cast<int64_t>(k), "writing pictures");
      // Names count from 1 while k counts from 0: shot-%03d.png gives shot-001.png for k = 0.
      files.emplace_back(FrameNamePattern::Name(c.output, static_cast<int64_t>(k) + 1), c.force, c.input);
      int32_t pitch = 0;
      const uint32_t* picture = pictures.At(k, pitch);
      for (int32_t y = 0; y < height; ++y)
        std::copy_n(picture + static_cast<size_t>(y) * pitch, width, copy.data() + static_cast<size_t>(y) * width);
      PngWriter::Write(files.back().StagingPath(), width, height, copy, files.back().Path());
    }
    step(static_cast<int64_t>(frames), "writing pictures");
    // No picture is committed until all of them are written, so a failure or interruption while
    // rendering comes before the first commit.
    for (StagedOutput& f : files) {
      f.Commit();
      summary.bytes += static_cast<int64_t>(std::filesystem::file_size(f.Path()));
    }
  } else {
    StagedOutput file(c.output, c.force, c.input);
    {
      const char* muxer = c.format == ExportFormat::Mp4 ? "mp4" : c.format == ExportFormat::WebM ? "webm" : "gif";
      MediaContainer container(muxer, file.StagingPath());
      VideoStreamEncoder::Settings settings;
      settings.codec = c.format == ExportFormat::Mp4    ? "libx264"
                       : c.format == ExportFormat::WebM ? "libvpx-vp9"
                                                        : "gif";
      // The even size for MP4 and WebM, the plain picture size for GIF.
      settings.width = summary.width;
      settings.height = summary.height;
      settings.rateNum = timing.RateNum();
      settings.rateDen = timing.RateDen();
      settings.crf = c.Crf();
      VideoStreamEncoder encoder(container, settings);
      std::unique_ptr<AudioStreamEncoder> soundEncoder;
      if (!sound.empty())
        soundEncoder = std::make_unique<AudioStreamEncoder>(
            container, c.format == ExportFormat::Mp4 ? "aac" : "libopus", sound, AudioTimeline::SampleRate);
      summary.audio = soundEncoder != nullptr;
      // The header describes the streams, so both encoders have to be set up on the container
      // before this. With faststart the MP4's index is moved to the front when the trailer is
      // written, so playback can begin before the whole file has loaded.
      container.Start(c.format == ExportFormat::Mp4 ? "movflags=+faststart" : "");

      if (gif) {
        GifPalette palette(width, height, timing.RateNum(), timing.RateDen());
        int32_t pitch = 0;
        for (size_t k = 0; k < frames; ++k) {
          step(static_cast<int64_t>(k), "making the palette");
          palette.Study(pictures.At(k, pitch), pitch, static_cast<int64_t>(k));
        }
        palette.MakePalette();
        // The study pass left the renderer at the clip's last frame; the second pass begins again
        // at frame 0.
        renderer.Restart();
        const GifPalette::FrameSink sink = [&](AVFrame* f) { encoder.EncodeFrame(f); };
        for (size_t k = 0; k < frames; ++k) {
          step(static_cast<int64_t>(frames + k), "dithering");
          palette.Map(pictures.At(k, pitch), pitch, static_cast<int64_t>(k), sink);
        }
        // Frames the filter still holds come out here, so this has to precede encoder.Finish.
        palette.FinishMapping(sink);
        step(static_cast<int64_t>(2 * frames), "dithering");
      } else {
        std::vector<std::pair<int32_t, int32_t>> changed;
        for (size_t k = 0; k < frames; ++k) {
          step(static_cast<int64_t>(k), "encoding");
          int32_t pitch = 0;
          const uint32_t* picture = pictures.At(k, pitch, &changed);
          // The row list is passed only when it is meaningful for this picture; null tells the
          // encoder that any row may differ.
          encoder.Encode(picture, pitch, static_cast<int64_t>(k), pictures.SomeRowsChanged() ? &changed : nullptr);
          // Sound is encoded up to the end of frame k, in time counted from the clip's start. This
          // keeps the two streams close together in the file instead of leaving all the sound to
          // the end.
          if (soundEncoder) soundEncoder->EncodeUntil(timing.OutputTimeMs(k + 1) - timing.StartMs());
        }
        step(static_cast<int64_t>(frames), "encoding");
      }
      // Both encoders hand over what they still hold before the container writes its trailer;
      // packets cannot follow it.
      encoder.Finish();
      if (soundEncoder) soundEncoder->Finish();
      container.Finish();
    }
    file.Commit();
    summary.bytes = static_cast<int64_t>(std::filesystem::file_size(file.Path()));
  }
  progress.Finish();
  summary.elapsedMs = MsSince(started);
  return summary;
}

}  // namespace quorvane
