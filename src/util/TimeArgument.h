#pragma once
// Numbers given on a command line, and a time: "90", "1:30", "0:01:30.5", "2.25" (seconds, with optional
// minutes and hours). The exporter and the editor take times the same way.
#include <cstdint>
#include <string>

namespace quorvane {

class TimeArgument {
 public:
  // Milliseconds, rounded; -1 when the text is malformed.
  static int64_t ParseMs(const std::string& text);
  // A decimal number without sign or exponent ("2.25"); false when it is not one.
  static bool ParseDecimal(const std::string& text, double& out);
  // A whole number of at most 9 digits, without sign; false when it is not one.
  static bool ParseWhole(const std::string& text, int64_t& out);
};

}  // namespace quorvane
