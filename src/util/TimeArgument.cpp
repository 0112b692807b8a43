/*
 * Splits a time at its colons, reads the last part as decimal seconds and adds the whole minutes
 * and hours before it.
 */
#include "util/TimeArgument.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace quorvane {

bool TimeArgument::ParseDecimal(const std::string& s, double& out) {
  if (s.empty() || s.front() == '.' || s.back() == '.') return false;
  if (std::count(s.begin(), s.end(), '.') > 1) return false;
  for (char c : s)
    if (c != '.' && !std::isdigit(static_cast<unsigned char>(c))) return false;
  out = std::strtod(s.c_str(), nullptr);
  return std::isfinite(out);
}

bool TimeArgument::ParseWhole(const std::string& s, int64_t& out) {
  // Nine digits at most keep v * 3600 far inside int64_t.
  if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); }))
    return false;
  out = std::strtoll(s.c_str(), nullptr, 10);
  return true;
}

int64_t TimeArgument::ParseMs(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (parts.size() > 3) return -1;
  double seconds = 0;
  if (!ParseDecimal(parts.back(), seconds)) return -1;
  // Seconds on their own may pass 59, as in "90"; after a colon they may not.
  if (parts.size() > 1 && seconds >= 60) return -1;
  int64_t scale = 60;
  // Runs leftwards from the minutes: "0:01:30.5" starts at 30.5, adds 1 * 60 and 0 * 3600, and
  // returns 90500.
  for (size_t i = parts.size() - 1; i-- > 0; scale *= 60) {
    int64_t v = 0;
    // Only the leftmost part may reach 60: "90:00" passes, "1:90:00" does not.
    if (!ParseWhole(parts[i], v) || (i > 0 && v >= 60)) return -1;
    seconds += static_cast<double>(v * scale);
  }
  if (seconds > 1e9) return -1;
  return std::llround(seconds * 1000);
}

}  // namespace quorvane
