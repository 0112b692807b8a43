#pragma once
#include <stdexcept>
#include <string>

namespace quorvane {

// A failure that ends a start or a recording: a file that cannot be created or written, a screen
// that cannot be recorded. The text names the path and the system's reason where there is one.
class RecordingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quorvane
