#include "app/RecordCommandLine.h"

#include <cerrno>
#include <cstdlib>

namespace quorvane {

namespace {

struct UsageError {
  std::string message;
};

bool ParseInt(const std::string& text, int& value) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || v < -1000000 || v > 1000000) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

RecordCommandLine RecordCommandLine::Parse(const std::vector<std::string>& args, bool backendChoice) {
  RecordCommandLine line;
  bool help = false;
  bool haveOutput = false;
  bool optionsEnded = false;
  try {
    for (size_t i = 0; i < args.size(); ++i) {
      std::string arg = args[i];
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
      std::optional<std::string> inlineValue;
      if (const size_t eq = arg.find('='); eq != std::string::npos) {
        inlineValue = arg.substr(eq + 1);
        arg.resize(eq);
      }
      auto value = [&]() -> std::string {
        if (inlineValue) return *inlineValue;
        if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
        return args[++i];
      };
      auto flag = [&](bool& target, bool set) {
        if (inlineValue) throw UsageError{arg + " takes no value"};
        target = set;
      };
      if (arg == "--help") {
        flag(help, true);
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
    if (!help && !haveOutput) throw UsageError{"OUTPUT is missing"};
  } catch (const UsageError& e) {
    line.mode_ = Mode::Invalid;
    line.error_ = e.message;
    return line;
  }
  line.mode_ = help ? Mode::Help : Mode::Record;
  return line;
}

}  // namespace quorvane
