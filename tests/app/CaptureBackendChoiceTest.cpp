/*
 * Runs the backend choice through a table of command line, stored key, session type and display
 * name, then checks the name parser by itself. The rows fix the precedence: a command-line backend
 * beats the stored key, a stored key that names a backend beats the session, and the session gives
 * the portal only when it is "wayland" with a non-empty display.
 */
#include <gtest/gtest.h>

#include "app/CaptureBackendChoice.h"

namespace quorvane::test {
namespace {

using Backend = CaptureBackendChoice::Backend;

TEST(CaptureBackendChoiceTest, CommandLineThenStoredKeyThenSession) {
  struct Row {
    std::optional<Backend> commandLine;
    const char* stored;
    const char* session;
    const char* display;
    Backend expected;
  };
  const Row rows[] = {
      {{}, "", "wayland", "wayland-1", Backend::Portal},
      {{}, "", "wayland", "", Backend::X11},  // no compositor to cast
      {{}, "", "wayland", nullptr, Backend::X11},
      {{}, "", "x11", "wayland-1", Backend::X11},
      {{}, "", nullptr, nullptr, Backend::X11},
      {{}, "x11", "wayland", "wayland-1", Backend::X11},
      {{}, "portal", "x11", nullptr, Backend::Portal},
      {{}, "Portal", "x11", nullptr, Backend::X11},  // no backend of that name: passed over
      {{}, "pipewire", "wayland", "/run/w", Backend::Portal},
      {Backend::X11, "portal", "wayland", "wayland-1", Backend::X11},
      {Backend::Portal, "x11", "x11", nullptr, Backend::Portal},
  };
  for (const Row& row : rows) {
    // Session and display may be null, and a std::string cannot be built from null, so the trace
    // shows "-" instead.
    SCOPED_TRACE(std::string(row.stored) + " " + (row.session ? row.session : "-") + " " +
                 (row.display ? row.display : "-"));
    EXPECT_EQ(CaptureBackendChoice::Choose(row.commandLine, row.stored, row.session, row.display), row.expected);
  }
  EXPECT_EQ(CaptureBackendChoice::Parse("portal"), Backend::Portal);
  EXPECT_EQ(CaptureBackendChoice::Parse("x11"), Backend::X11);
  EXPECT_FALSE(CaptureBackendChoice::Parse("X11").has_value());
  EXPECT_FALSE(CaptureBackendChoice::Parse("").has_value());
}

}  // namespace
}  // namespace quorvane::test
