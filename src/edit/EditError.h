#pragma once
#include <stdexcept>

namespace quorvane {

// An edit that cannot be done as asked (a span outside the recording, an area off the picture,
// OUT naming IN): the text says what, in one line.
class EditError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quorvane
