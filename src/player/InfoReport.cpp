/*
 * Builds the text report on one recording and decides whether it counts as malformed. Print checks
 * the frames until one fails, then derives the length of the sound and from it the schedule, and
 * only then appends its lines to the caller's string. What the check finds settles the Damaged
 * line and the return value together, while a note without damage is printed and still leaves the
 * result true.
 */
#include "player/InfoReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "format/RecordingFormatError.h"
#include "player/AudioTimeline.h"
#include "player/PlaybackSchedule.h"
#include "util/ReadoutText.h"

namespace quorvane {

std::string InfoReport::OleDateText(double oleDate) {
  // NaN would pass both range comparisons, so it needs the finite test before llround sees it.
  if (!std::isfinite(oleDate) || oleDate < 0 || oleDate > 2958466) return "(out of range)";
  // Rounding before the split lets 23:59:59.7 carry into the next day instead of giving a second
  // 60.
  int64_t seconds = std::llround(oleDate * 86400.0);
  int64_t days = seconds / 86400 - 25569;  // 30 Dec 1899 -> 1 Jan 1970
  const int64_t secs = seconds % 86400;
  // Civil date from days since 1970-01-01 (proleptic Gregorian).
  days += 719468;
  // Days now count from 1 March of year 0, which puts a leap day at the end of its year.
  // 1970-01-01 is 719468: era 4, doe 135080, yoe 369, doy 306, mp 10, hence day 1, month 1 and,
  // with the January carry, year 1970.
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

bool InfoReport::Print(const RecordingReader& r, std::string& out, std::string* reason) {
  const RecordingHeader& h = r.Header();
  // Damage the reader has already found keeps the loop from running, so its note stays the reason.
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
  // A finished file reports its header's duration as it stands, even where the schedule fell back
  // to another frame length.
  const int64_t duration = r.Finished() ? h.DurationMs : schedule.TotalMs();

  char start[32];
  std::snprintf(start, sizeof start, "%.6f", h.StartTime);
  auto line = [&out](const char* name, const std::string& value) {
    out.append(name).append(": ").append(value).append("\n");
  };
  auto number = [&line](const char* name, int64_t value) { line(name, std::to_string(value)); };
  auto yesNo = [&line](const char* name, bool value) { line(name, value ? "yes" : "no"); };
  line("File", r.Path());
  number("StubLength", r.StubLength());
  line("StartTime", std::string(start) + " (" + OleDateText(h.StartTime) + ")");
  number("FrameCount", h.FrameCount);
  number("DurationMs", h.DurationMs);
  number("Width", h.Width);
  number("Height", h.Height);
  number("Stride", h.Stride);
  number("ImageSize", h.ImageSize);
  number("DibHeaderSize", h.DibHeaderSize);
  number("HasSound", h.HasSound);
  number("BitsPerPixel", r.BitsPerPixel());
  number("FramesFound", static_cast<int64_t>(r.Frames().size()));
  line("Duration", DurationText(static_cast<int32_t>(std::min<int64_t>(duration, INT32_MAX))));
  yesNo("Finished", r.Finished());
  yesNo("Truncated", r.Truncated());
  yesNo("Damaged", !damage.empty());
  number("AudioBytes", r.TotalAudioBytes());
  number("AudioSamples", audio.SampleCount());
  number("TrailingBytes", r.TrailingBytes());
  if (!damage.empty())
    line("Note", damage);
  else if (!r.Note().empty())
    line("Note", r.Note());
  // Written on success too, as an empty string, so no reason from an earlier call lingers.
  if (reason) *reason = damage;
  return damage.empty();
}

}  // namespace quorvane
