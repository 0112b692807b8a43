/*
 * Turns words and session variables into a backend, falling through from one source to the next
 * until one decides.
 */
#include "app/CaptureBackendChoice.h"

#include <string_view>

namespace quorvane {

// The match is exact and case-sensitive, so "X11" gives nothing.
std::optional<CaptureBackendChoice::Backend> CaptureBackendChoice::Parse(const std::string& word) {
  if (word == "x11") return Backend::X11;
  if (word == "portal") return Backend::Portal;
  return std::nullopt;
}

CaptureBackendChoice::Backend CaptureBackendChoice::Choose(std::optional<Backend> commandLine,
                                                           const std::string& storedKey, const char* sessionType,
                                                           const char* waylandDisplay) {
  if (commandLine) return *commandLine;
  if (auto stored = Parse(storedKey)) return *stored;
  // The null checks must come first: building a string_view from null is undefined.
  const bool wayland = sessionType && std::string_view(sessionType) == "wayland" && waylandDisplay && *waylandDisplay;
  return wayland ? Backend::Portal : Backend::X11;
}

}  // namespace quorvane
