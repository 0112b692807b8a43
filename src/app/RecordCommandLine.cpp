/*
 * Turns the argument list into a RecordCommandLine in one pass from left to right, each option
 * overwriting a default of the class. The helpers check one value each and throw UsageError, which
 * Parse catches itself, so bad usage reaches the caller as Mode::Invalid with a message and not as
 * an exception. The first error ends the pass. Values are checked for form and range here; whether
 * a named monitor or window exists is not looked at.
 */
#include "app/RecordCommandLine.h"

#include <cerrno>
#include <cstdlib>

#include "capture/CaptureAreaResolver.h"
#include "capture/ScreenCapture.h"

namespace quorvane {

namespace {

struct UsageError {
  std::string message;
};

// Takes the whole text or nothing: "12x" stops at the x and is refused, and value then stays as it
// was. Empty text needs its own test, because strtol stops at the terminating zero there just as
// after a good number. The limit of a million either way keeps the cast to int lossless.
bool ParseInt(const std::string& text, int& value) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || v < -1000000 || v > 1000000) return false;
  value = static_cast<int>(v);
  return true;
}

// "X,Y,W,H" in screen coordinates.
Rect ParseArea(const std::string& text) {
  // Starts with one empty part so that back() has a string to grow. "1,2,,4" gives an empty third
  // part, which ParseInt refuses, and a trailing comma gives a fifth part.
  std::vector<std::string> parts{""};
  for (char c : text) {
    if (c == ',')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  int v[4] = {};
  bool ok = parts.size() == 4;
  for (size_t i = 0; ok && i < 4; ++i) ok = ParseInt(parts[i], v[i]);
  if (!ok) throw UsageError{"--area must be X,Y,W,H (four whole numbers), not \"" + text + "\""};
  // Only width and height have a lower bound; X and Y may be negative.
  if (v[2] < ScreenCapture::MinimumAreaPx || v[3] < ScreenCapture::MinimumAreaPx)
    throw UsageError{"--area must be at least " + std::to_string(ScreenCapture::MinimumAreaPx) + "x" +
                     std::to_string(ScreenCapture::MinimumAreaPx) + ", not " + std::to_string(v[2]) + "x" +
                     std::to_string(v[3])};
  return Rect{v[0], v[1], v[2], v[3]};
}

// A window id: decimal, or hexadecimal after 0x (as xwininfo and xdotool print them).
uint64_t ParseWindow(const std::string& text) {
  // A bare "0x" is too short to count as hexadecimal and then fails as decimal on its x.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  // The digits are checked before the conversion because strtoull itself accepts spaces and a sign
  // and would turn "-1" into a huge id.
  const bool plain =
      !digits.empty() && digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") == std::string::npos;
  char* end = nullptr;
  errno = 0;
  const unsigned long long id = plain ? std::strtoull(digits.c_str(), &end, hex ? 16 : 10) : 0;
  if (!plain || errno != 0 || id == 0)
    throw UsageError{"--window must be a window id, in decimal or as 0x hex, not \"" + text + "\""};
  return id;
}

}  // namespace

RecordCommandLine RecordCommandLine::Parse(const std::vector<std::string>& args, bool backendChoice) {
  RecordCommandLine line;
  bool help = false;
  bool haveOutput = false;
  bool optionsEnded = false;
  bool listMonitors = false;
  std::string areaOption;  // the one of --area, --monitor, --window and --select given
  try {
    for (size_t i = 0; i < args.size(); ++i) {
      std::string arg = args[i];
      // A single dash makes no option: "-" or "-x" is taken as OUTPUT, as is everything after
      // "--".
      if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
        if (haveOutput) throw UsageError{"more than one OUTPUT given"};
        if (arg.empty()) throw UsageError{"OUTPUT is empty"};
        line.output_ = arg;
        haveOutput = true;
        continue;
      }
      if (arg == "--") {
        optionsEnded = true;
        continue;
      }
      // "--fps=12" becomes arg "--fps" with the value "12". "--fps=" has an empty value, which is
      // not the same as none: the next argument is not taken in its place.
      std::optional<std::string> inlineValue;
      if (const size_t eq = arg.find('='); eq != std::string::npos) {
        inlineValue = arg.substr(eq + 1);
        arg.resize(eq);
      }
      // Taking the next argument advances the loop's own index, so that argument is not parsed
      // again; a branch must therefore call this only once.
      auto value = [&]() -> std::string {
        if (inlineValue) return *inlineValue;
        if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
        return args[++i];
      };
      auto flag = [&](bool& target, bool set) {
        if (inlineValue) throw UsageError{arg + " takes no value"};
        target = set;
      };
      // The same option may be repeated, and the last one counts. It runs after "=" has been cut
      // off, so both spellings compare equal.
      auto chooseArea = [&] {
        if (!areaOption.empty() && areaOption != arg)
          throw UsageError{areaOption + " and " + arg + " cannot be combined: one thing is recorded"};
        areaOption = arg;
      };
      if (arg == "--help") {
        flag(help, true);
      } else if (arg == "--list-monitors") {
        flag(listMonitors, true);
      } else if (arg == "--area") {
        chooseArea();
        line.area_ = CaptureArea{CaptureArea::Kind::Area, "", ParseArea(value()), 0};
      } else if (arg == "--monitor") {
        chooseArea();
        const std::string v = value();
        if (v.empty()) throw UsageError{"--monitor needs a name or a number (see --list-monitors)"};
        // "all": the bounding box of every monitor (Windows' virtual screen).
        line.area_ = v == "all" ? CaptureArea{CaptureArea::Kind::AllMonitors, "", Rect{}, 0}
                                : CaptureArea{CaptureArea::Kind::Monitor, v, Rect{}, 0};
      } else if (arg == "--window") {
        chooseArea();
        line.area_ = CaptureArea{CaptureArea::Kind::Window, "", Rect{}, ParseWindow(value())};
      } else if (arg == "--select") {
        chooseArea();
        flag(line.select_, true);
      } else if (arg == "--fps") {
        const std::string v = value();
        int fps = 0;
        if (!ParseInt(v, fps) || fps < 1 || fps > 20) throw UsageError{"--fps must be 1 to 20, not \"" + v + "\""};
        line.fps_ = fps;
      } else if (arg == "--depth") {
        const std::string v = value();
        int depth = 0;
        if (!ParseInt(v, depth) || (depth != 4 && depth != 8 && depth != 16 && depth != 32))
          throw UsageError{"--depth must be 4, 8, 16 or 32, not \"" + v + "\""};
        line.depth_ = depth;
      } else if (arg == "--seconds") {
        const std::string v = value();
        char* end = nullptr;
        line.seconds_ = std::strtod(v.c_str(), &end);
        // Written as !(x > 0) so that a NaN, which strtod can return, is refused along with zero
        // and negatives; the upper bound stops infinity.
        if (v.empty() || *end != '\0' || !(line.seconds_ > 0) || line.seconds_ > 1e7)
          throw UsageError{"--seconds must be a positive number, not \"" + v + "\""};
      } else if (arg == "--stub") {
        line.stub_ = value();
        if (line.stub_.empty()) throw UsageError{"--stub needs a path"};
      } else if (arg == "--backend" && backendChoice) {
        const std::string v = value();
        if (v != "x11" && v != "portal") throw UsageError{"--backend must be x11 or portal, not \"" + v + "\""};
        line.backend_ = v == "portal" ? Backend::Portal : Backend::X11;
      } else if (arg == "--no-clicks") {
        flag(line.clicks_, false);
      } else if (arg == "--no-layered") {
        flag(line.layered_, false);
      } else if (arg == "--sound") {
        flag(line.sound_, true);
      } else if (arg == "--stats") {
        flag(line.stats_, true);
      } else {
        throw UsageError{"unknown option " + arg};
      }
    }
    if (!help && !listMonitors && !haveOutput) throw UsageError{"OUTPUT is missing"};
  } catch (const UsageError& e) {
    // Values read before the error stay in line, so GetMode must be looked at before the other
    // getters.
    line.mode_ = Mode::Invalid;
    line.error_ = e.message;
    return line;
  }
  // Help wins over the monitor list when both are given, but a usage error beats either.
  line.mode_ = help ? Mode::Help : listMonitors ? Mode::ListMonitors : Mode::Record;
  return line;
}

std::string RecordCommandLine::MonitorList(const std::vector<Monitor>& monitors, const Rect& primary) {
  std::string text;
  for (const Monitor& m : monitors) text += CaptureAreaResolver::Describe(m) + "\n";
  if (monitors.empty()) text = CaptureAreaResolver::Describe(Monitor{1, "screen", primary, true}) + "\n";
  return text;
}

}  // namespace quorvane
