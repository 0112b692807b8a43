#pragma once
// A time given on a command line: "90", "1:30", "0:01:30.5", "2.25" (seconds, with optional
// minutes and hours). The exporter and the editor take times the same way.
#include <cstdint>
#include <string>

namespace quorvane {

class TimeArgument {
 public:
  // Milliseconds, rounded; -1 when the text is malformed.
  static int64_t ParseMs(const std::string& text);
};

}  // namespace quorvane
