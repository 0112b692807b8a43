#pragma once
#include <stdexcept>

namespace quorvane {

// An output file that cannot be staged or put in place: the text says what and where, in one line.
class StagedOutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quorvane
