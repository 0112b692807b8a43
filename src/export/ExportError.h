#pragma once
#include <stdexcept>

namespace quorvane {

// An export that cannot go on: the text says what and where, in one line.
class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quorvane
