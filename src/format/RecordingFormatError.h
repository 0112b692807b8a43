#pragma once
#include <stdexcept>
#include <string>

namespace quorvane {

// A recording file that cannot be read: not a recording, a stub whose headers make no sense, a
// header or a frame record that contradicts itself. The text says what is wrong and where.
class RecordingFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quorvane
