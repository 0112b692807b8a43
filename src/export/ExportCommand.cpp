/*
 * Turns the argument list into one checked ExportCommand. A single pass reads the options and
 * gathers everything else as names; checks that depend on several settings wait until after the
 * loop, because options may come in any order and the format is known only from the second name.
 * Each refusal found here comes back as a command in Usage mode with its reason in the error
 * field, so the caller looks at the mode first.
 */
#include "export/ExportCommand.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "export/FrameNamePattern.h"
#include "util/TimeArgument.h"

namespace quorvane {

namespace {

// The cast to unsigned char matters: tolower is undefined for negative values, which bytes of a
// non-ASCII file name can be where char is signed.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The length test comes first because the subtraction is unsigned and would wrap for a name
// shorter than the tail.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int64_t ExportCommand::ParseTimeMs(const std::string& text) { return TimeArgument::ParseMs(text); }

// Compares a lowercase copy, so "CLIP.MP4" counts as MP4. The reason is filled in only on failure,
// while the format may already be set when a .png name is refused.
bool ExportCommand::FormatOf(const std::string& output, ExportFormat& format, std::string& why) {
  const std::string name = Lower(output);
  if (EndsWith(name, ".mp4")) {
    format = ExportFormat::Mp4;
  } else if (EndsWith(name, ".webm")) {
    format = ExportFormat::WebM;
  } else if (EndsWith(name, ".gif")) {
    format = ExportFormat::Gif;
  } else if (EndsWith(name, ".png")) {
    format = ExportFormat::PngSequence;
    // The pattern is checked in its original spelling, since lowercasing would turn %D into %d.
    if (!FrameNamePattern::Valid(output, why)) return false;
  } else if (EndsWith(name, ".html") || EndsWith(name, ".htm")) {
    format = ExportFormat::HtmlPage;
  } else {
    why = "cannot tell the format of " + output + ": its name must end in .mp4, .webm, .gif, .png or .html";
    return false;
  }
  return true;
}

// A repeated option overwrites the earlier one. Conflicts are found by comparing with the
// defaults, so --from 0 is accepted even for an HTML page.
ExportCommand ExportCommand::Parse(const std::vector<std::string>& args) {
  ExportCommand c;
  std::vector<std::string> names;
  // Returns a copy of the command, with the settings read so far still in it.
  auto fail = [&c](std::string why) {
    c.mode = Mode::Usage;
    c.error = std::move(why);
    return c;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves the loop index on, so the value isn't read again as an option. It takes whatever
    // follows, dashes included: "--from --to" tries "--to" as the time. The reference to the
    // option's own text stays put, so messages still name the option.
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "-h" || a == "--help") {
      // Ends the parse at once: later arguments go unread, but a mistake before it has already
      // been reported.
      c.mode = Mode::Help;
      return c;
    } else if (a == "--from" || a == "--to") {
      if (!value(v)) return fail(a + " needs a time");
      const int64_t ms = ParseTimeMs(v);
      if (ms < 0) return fail(a + ": not a time: " + v + " (seconds, or [hh:]mm:ss[.fff])");
      (a == "--from" ? c.fromMs : c.toMs) = ms;
    } else if (a == "--fps") {
      double fps = 0;
      if (!value(v)) return fail("--fps needs a rate");
      if (!TimeArgument::ParseDecimal(v, fps) || fps < 0.1 || fps > 120)
        return fail("--fps: not a rate from 0.1 to 120: " + v);
      c.fps = fps;
    } else if (a == "--scale") {
      int64_t w = 0;
      if (!value(v)) return fail("--scale needs a width");
      if (!TimeArgument::ParseWhole(v, w) || w < 2 || w > 16384)
        return fail("--scale: not a width from 2 to 16384: " + v);
      c.scaleWidth = static_cast<int32_t>(w);
    } else if (a == "--crf") {
      int64_t crf = 0;
      if (!value(v)) return fail("--crf needs a number");
      if (!TimeArgument::ParseWhole(v, crf) || crf > 63) return fail("--crf: not a number from 0 to 63: " + v);
      c.crf = static_cast<int32_t>(crf);
    } else if (a == "--no-pointer") {
      c.pointer = false;
    } else if (a == "--no-clicks") {
      c.clicks = false;
    } else if (a == "--no-audio") {
      c.audio = false;
    } else if (a == "--force" || a == "-f") {
      c.force = true;
    } else if (a == "--") {
      // Everything after "--" is a name, which lets a file such as "-a.gif" be given.
      names.insert(names.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    } else if (a.size() > 1 && a[0] == '-') {
      return fail("unknown option " + a);
    } else {
      // A lone "-" also lands here, as the option test asks for more than one character.
      names.push_back(a);
    }
  }
  if (names.size() != 2) return fail(names.size() < 2 ? "a recording and an output are needed" : "too many names");
  c.input = names[0];
  c.output = names[1];
  // A negative end means the recording's end and skips the test. Equal times are refused: 5000 to
  // 5000 would hold nothing.
  if (c.toMs >= 0 && c.toMs <= c.fromMs) return fail("--to must lie after --from");
  std::string why;
  if (!FormatOf(c.output, c.format, why)) return fail(why);
  // The loop lets 52 to 63 through for VP9; only now is it known whether the output is H.264.
  if (c.crf > 51 && c.format == ExportFormat::Mp4) return fail("--crf: H.264 takes 0 to 51");
  // The page carries the whole recording as it is and plays it with the player's own controls.
  if (c.format == ExportFormat::HtmlPage && (c.fromMs > 0 || c.toMs >= 0 || c.fps > 0 || c.scaleWidth > 0 ||
                                             c.crf >= 0 || !c.pointer || !c.clicks || !c.audio))
    return fail(
        "an HTML page holds the whole recording: --from, --to, --fps, --scale, --crf and --no-... do not apply");
  // GIF delays count hundredths of a second, and 50 frames a second is a delay of 2.
  if (c.format == ExportFormat::Gif && c.fps > 50) return fail("--fps: a GIF shows at most 50 frames a second");
  // Set last, so that no early return can pass for a command ready to run.
  c.mode = Mode::Export;
  return c;
}

// The default qualities are spelled out in this text; keep them equal to Mp4DefaultCrf and
// WebMDefaultCrf.
const char* ExportCommand::UsageText() {
  return "usage: quorvane-export [options] RECORDING OUTPUT\n"
         "  OUTPUT's extension picks the format:\n"
         "    .mp4   H.264 (yuv420p) with AAC sound, ready to stream\n"
         "    .webm  VP9 with Opus sound\n"
         "    .gif   an animation with a palette made for the clip, no sound\n"
         "    .png   one picture per frame; the name holds %d (or %05d) for the number\n"
         "    .html  one page that plays the recording in a browser, offline (the recording inside)\n"
         "  --from TIME, --to TIME   export only this part (seconds, or [hh:]mm:ss[.fff])\n"
         "  --fps RATE               frames a second (default: the recording's own pace)\n"
         "  --scale WIDTH            scale to WIDTH pixels, aspect kept\n"
         "  --crf N                  quality: lower is better (default 20 for MP4, 32 for WebM)\n"
         "  --no-pointer             leave out the pointer arrow\n"
         "  --no-clicks              leave out the click rings\n"
         "  --no-audio               leave out the sound\n"
         "  --force                  replace OUTPUT if it exists\n";
}

}  // namespace quorvane
