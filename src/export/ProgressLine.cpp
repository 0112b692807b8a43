/*
 * Turns a count of finished frames and the elapsed time into a status line and decides when to
 * write it. Update() drops calls that come too soon after the last line shown, lets Text() build
 * the others, and remembers when it wrote and how wide the line was. That width tells the next
 * redraw how much to blank out, and Finish() whether a line is still open.
 */
#include "export/ProgressLine.h"

#include <algorithm>
#include <cstdio>

namespace quorvane {

namespace {

// 65 seconds give "1:05" and 3725 give "1:02:05".
std::string Clock(int64_t seconds) {
  char b[32];
  if (seconds >= 3600)
    std::snprintf(b, sizeof b, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  else
    std::snprintf(b, sizeof b, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  return b;
}

}  // namespace

ProgressLine::ProgressLine(std::ostream& out, bool terminal, int64_t totalWork, int64_t clipMs)
    : out_(out), terminal_(terminal), total_(std::max<int64_t>(1, totalWork)), clipMs_(clipMs) {}

std::string ProgressLine::Text(int64_t done, int64_t total, int64_t elapsedMs, int64_t clipMs,
                               const std::string& stage) {
  // Keeps the divisions below defined for a total of 0, and the percentage within 0 to 100.
  total = std::max<int64_t>(1, total);
  done = std::clamp<int64_t>(done, 0, total);
  char b[160];
  int n = std::snprintf(b, sizeof b, "%3lld%%  frame %lld/%lld", static_cast<long long>(done * 100 / total),
                        static_cast<long long>(done), static_cast<long long>(total));
  std::string text(b, static_cast<size_t>(n));
  if (done > 0 && elapsedMs > 0) {
    // Speed: media time gone through per wall time.
    const double speed = static_cast<double>(clipMs) * static_cast<double>(done) / static_cast<double>(total) /
                         static_cast<double>(elapsedMs);
    // Rounded up to whole seconds: 100 of 400 frames done in 1500 ms leave 4500 ms, shown as 0:05.
    const int64_t left = (elapsedMs * (total - done) / done + 999) / 1000;
    n = std::snprintf(b, sizeof b, "  %.1fx  %s left", speed, Clock(left).c_str());
    text.append(b, static_cast<size_t>(n));
  }
  if (!stage.empty()) text += "  (" + stage + ")";
  return text;
}

void ProgressLine::Update(int64_t done, int64_t elapsedMs, const std::string& stage) {
  const int64_t interval = terminal_ ? 200 : 5000;
  // The first call and those that reach the total are shown whatever the interval, so the line can
  // end at 100%.
  if (lastShownMs_ >= 0 && elapsedMs - lastShownMs_ < interval && done < total_) return;
  lastShownMs_ = elapsedMs;
  const std::string text = Text(done, total_, elapsedMs, clipMs_, stage);
  if (terminal_) {
    // Pad over what a longer line before left behind.
    out_ << '\r' << text << std::string(lastWidth_ > text.size() ? lastWidth_ - text.size() : 0, ' ') << std::flush;
    lastWidth_ = text.size();
  } else {
    out_ << text << '\n' << std::flush;
  }
}

void ProgressLine::Finish() {
  if (terminal_ && lastWidth_ > 0) out_ << '\n' << std::flush;
  lastWidth_ = 0;
}

}  // namespace quorvane
