/*
 * Checks and fills in picture names with one shared parser, Walk, so Valid and Name cannot
 * disagree on what a pattern means. For example, a%%b_%03d.png with number 7 gives a%b_007.png.
 */
#include "export/FrameNamePattern.h"

#include <cctype>

namespace quorvane {

namespace {

// Walks the pattern; calls `number(width)` at the %d and `text(c)` for every other character.
// Returns the count of %d found, or -1 for a stray %.
template <typename Text, typename Number>
int Walk(const std::string& p, Text text, Number number) {
  int found = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '%') {
      text(p[i]);
      continue;
    }
    if (i + 1 < p.size() && p[i + 1] == '%') {
      text('%');
      ++i;
      continue;
    }
    size_t j = i + 1;
    int width = 0;
    // A width is one digit and needs the leading 0: %05d passes, while %5d, %0d and %012d all
    // return -1.
    if (j < p.size() && p[j] == '0') {
      ++j;
      if (j < p.size() && std::isdigit(static_cast<unsigned char>(p[j])))
        width = p[j++] - '0';
      else
        return -1;
    }
    if (j >= p.size() || p[j] != 'd') return -1;
    number(width);
    ++found;
    // Leaves i on the 'd'; the loop's own step moves past it.
    i = j;
  }
  return found;
}

}  // namespace

bool FrameNamePattern::Valid(const std::string& pattern, std::string& why) {
  // The callbacks do nothing, as only the count matters here.
  const int found = Walk(
      pattern, [](char) {}, [](int) {});
  if (found == 1) return true;
  why = found < 0 ? "the picture name " + pattern + " holds a % that is neither %d, %0Nd nor %%"
                  : "the picture name " + pattern + " needs one %d for the picture's number (frame-%05d.png)";
  return false;
}

std::string FrameNamePattern::Name(const std::string& pattern, int64_t number) {
  std::string out;
  Walk(
      pattern, [&](char c) { out += c; },
      [&](int width) {
        std::string digits = std::to_string(number);
        // Pads but never cuts: 12345 under %03d stays 12345.
        if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
        out += digits;
      });
  return out;
}

}  // namespace quorvane
