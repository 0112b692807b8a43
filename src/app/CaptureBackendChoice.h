#pragma once
// Which screen a program records: the X server's, or a Wayland session's through the screen cast
// portal. The command line wins, then the options file's Capture Backend key, then the session:
// on Wayland the X server sees only XWayland windows.
#include <optional>
#include <string>

namespace quorvane {

class CaptureBackendChoice final {
 public:
  enum class Backend { X11, Portal };

  // "x11" or "portal"; anything else is no backend.
  static std::optional<Backend> Parse(const std::string& word);
  // `sessionType` and `waylandDisplay` are $XDG_SESSION_TYPE and $WAYLAND_DISPLAY (nullptr: unset).
  // A stored key that names no backend is passed over.
  static Backend Choose(std::optional<Backend> commandLine, const std::string& storedKey, const char* sessionType,
                        const char* waylandDisplay);
  static const char* Word(Backend backend) { return backend == Backend::Portal ? "portal" : "x11"; }
};

}  // namespace quorvane
