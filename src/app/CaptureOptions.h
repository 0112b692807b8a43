#pragma once
#include <string>

namespace quorvane {

// The options file's section Capture: how the screen is captured, kept apart from the Option
// section so that the keys of the settings dialog stay as they are.
struct CaptureOptions {
  std::string Backend;       // "x11", "portal", or empty: chosen by the session
  std::string RestoreToken;  // the screen cast portal's token for the next session; may be empty
};

}  // namespace quorvane
