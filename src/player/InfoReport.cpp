#include "player/InfoReport.h"

#include <cmath>
#include <cstdio>

#include "player/AudioTimeline.h"
#include "player/PlaybackSchedule.h"
#include "format/RecordingFormatError.h"
#include "util/ReadoutText.h"

namespace quorvane {

std::string InfoReport::OleDateText(double oleDate) {
  if (!std::isfinite(oleDate) || oleDate < 0 || oleDate > 2958466) return "(out of range)";
  int64_t seconds = std::llround(oleDate * 86400.0);
  int64_t days = seconds / 86400 - 25569;  // 30 Dec 1899 -> 1 Jan 1970
  const int64_t secs = seconds % 86400;
  // Civil date from days since 1970-01-01 (proleptic Gregorian).
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(secs / 3600),
                static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60));
  return text;
}

bool InfoReport::Print(const RecordingReader& r, std::ostream& out, std::string* reason) {
  const RecordingHeader& h = r.Header();
  std::string damage = r.Damaged() ? r.Note() : std::string();
  // Each packet is checked against the screen's size without painting it: no screen is made.
  for (size_t i = 0; damage.empty() && i < r.Frames().size(); ++i) {
    try {
      r.CheckFrame(i);
    } catch (const RecordingFormatError& e) {
      damage = e.what();
    }
  }
  const AudioTimeline audio = AudioTimeline::FromRecording(r);
  const PlaybackSchedule schedule =
      PlaybackSchedule::For(r.Frames().size(), r.Finished(), h.FrameCount, h.DurationMs, audio.DurationMs());
  const int64_t duration = r.Finished() ? h.DurationMs : schedule.TotalMs();

  char start[32];
  std::snprintf(start, sizeof start, "%.6f", h.StartTime);
  out << "File: " << r.Path() << "\n"
      << "StubLength: " << r.StubLength() << "\n"
      << "StartTime: " << start << " (" << OleDateText(h.StartTime) << ")\n"
      << "FrameCount: " << h.FrameCount << "\n"
      << "DurationMs: " << h.DurationMs << "\n"
      << "Width: " << h.Width << "\n"
      << "Height: " << h.Height << "\n"
      << "Stride: " << h.Stride << "\n"
      << "ImageSize: " << h.ImageSize << "\n"
      << "DibHeaderSize: " << h.DibHeaderSize << "\n"
      << "HasSound: " << int{h.HasSound} << "\n"
      << "BitsPerPixel: " << r.BitsPerPixel() << "\n"
      << "FramesFound: " << r.Frames().size() << "\n"
      << "Duration: " << DurationText(static_cast<int32_t>(std::min<int64_t>(duration, INT32_MAX))) << "\n"
      << "Finished: " << (r.Finished() ? "yes" : "no") << "\n"
      << "Truncated: " << (r.Truncated() ? "yes" : "no") << "\n"
      << "Damaged: " << (damage.empty() ? "no" : "yes") << "\n"
      << "AudioBytes: " << r.TotalAudioBytes() << "\n"
      << "AudioSamples: " << audio.SampleCount() << "\n"
      << "TrailingBytes: " << r.TrailingBytes() << "\n";
  if (!damage.empty())
    out << "Note: " << damage << "\n";
  else if (!r.Note().empty())
    out << "Note: " << r.Note() << "\n";
  if (reason) *reason = damage;
  return damage.empty();
}

}  // namespace quorvane
