#pragma once
// The name of each picture of a sequence: the output name with its one %d (or %0Nd) replaced by
// the picture's number, counted from 1; %% stands for a percent sign.
#include <cstdint>
#include <string>

namespace quorvane {

class FrameNamePattern {
 public:
  // False, with the reason, unless `pattern` holds exactly one %d or %0Nd (N up to 9) and no
  // other % but %%.
  static bool Valid(const std::string& pattern, std::string& why);
  // The name of picture `number`; the pattern must be valid.
  static std::string Name(const std::string& pattern, int64_t number);
};

}  // namespace quorvane
