#include "util/ReadoutText.h"

#include <clocale>
#include <cmath>
#include <cstdio>

namespace quorvane {

std::string DurationText(int32_t ms) {
  const int32_t hours = ms / 3600000;
  int32_t rest = ms - hours * 3600000;
  const int32_t minutes = rest / 60000;
  rest -= minutes * 60000;
  const int32_t seconds = rest / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", hours, minutes, seconds);
  return text;
}

namespace {
// `value` to the nearest hundredth with the locale's decimal separator. Formatted by hand so the
// result does not depend on whether the C library's own printf already follows the locale.
std::string TwoDecimals(double value) {
  const long long hundredths = std::llround(value * 100.0);
  const std::lconv* conv = std::localeconv();
  const char* separator = (conv && conv->decimal_point && *conv->decimal_point) ? conv->decimal_point : ".";
  char text[64];
  std::snprintf(text, sizeof text, "%lld%s%02lld", hundredths / 100, separator, hundredths % 100);
  return text;
}
}  // namespace

std::string SizeText(int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  if (bytes < 1048576) return TwoDecimals(static_cast<double>(bytes) / 1024.0) + " KB";
  if (bytes < 1073741824) return TwoDecimals(static_cast<double>(bytes) / 1048576.0) + " MB";
  return TwoDecimals(static_cast<double>(bytes) / 1073741824.0) + " GB";
}

}  // namespace quorvane
