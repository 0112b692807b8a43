#pragma once
// The exporter's command line.
//   quorvane-export [options] RECORDING OUTPUT
// The output's extension picks what is written: .mp4 (H.264 + AAC), .webm (VP9 + Opus), .gif,
// .png with %d (or %0Nd) in the name for one picture per frame, or .html for a page that plays
// the recording in a browser (HtmlPageWriter).
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

enum class ExportFormat { Mp4, WebM, Gif, PngSequence, HtmlPage };

struct ExportCommand {
  enum class Mode { Export, Help, Usage };

  Mode mode = Mode::Usage;
  std::string error;  // what was wrong (Mode::Usage); said in one line, status 1
  std::string input, output;
  ExportFormat format = ExportFormat::Mp4;
  int64_t fromMs = 0;
  int64_t toMs = -1;       // -1: to the end
  double fps = 0;          // 0: the recording's own pace
  int32_t scaleWidth = 0;  // 0: the recording's size
  int32_t crf = -1;        // -1: the format's default
  bool pointer = true, clicks = true, audio = true;
  bool force = false;

  static constexpr int32_t Mp4DefaultCrf = 20;
  static constexpr int32_t WebMDefaultCrf = 32;  // VP9's scale runs to 63
  int32_t Crf() const { return crf >= 0 ? crf : format == ExportFormat::WebM ? WebMDefaultCrf : Mp4DefaultCrf; }
  bool HasVideoCodec() const { return format == ExportFormat::Mp4 || format == ExportFormat::WebM; }

  static ExportCommand Parse(const std::vector<std::string>& args);
  static const char* UsageText();

  // "90", "1:30", "0:01:30.5", "2.25": seconds with optional minutes and hours; -1 when malformed.
  static int64_t ParseTimeMs(const std::string& text);
  // The format an output name asks for; false when its extension is none of ours (or a .png
  // name has no single %d).
  static bool FormatOf(const std::string& output, ExportFormat& format, std::string& why);
};

}  // namespace quorvane
