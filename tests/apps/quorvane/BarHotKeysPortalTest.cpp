// Which hot keys the bar takes on a Wayland session, with a fake desktop portal on the private
// session bus that the test runner starts (dbus-run-session) and no X server.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/wayland/FakeShortcutsPortal.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

class BarHotKeysPortal : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir((dir / "runtime").c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("DISPLAY");
  }

  // Starts the bar with the portal backend; its log (stderr) is read as its output.
  test::ChildProcess StartBar() {
    return test::ChildProcess({"/bin/sh", "-c", std::string("exec '") + QUORVANE_APP + "' --backend portal 2>&1"},
                              dir.Path().string());
  }

  // Reads the log until a line holding `text`; false when the bar said nothing of it within 20 s.
  static bool Says(test::ChildProcess& bar, const std::string& text, std::string& log) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
      const auto line = bar.ReadLine(1s);
      if (!line) continue;
      log += *line + "\n";
      if (line->find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Waits until the bar's loop runs (it answers `--command`), so that it ends on SIGTERM as it
  // does on a logout.
  static bool Runs() {
    const std::string ask = std::string("'") + QUORVANE_APP + "' --command pause 2>/dev/null";
    for (int i = 0; i < 200; ++i) {
      if (std::system(ask.c_str()) == 0) return true;
      usleep(100000);
    }
    return false;
  }

  test::TempDir dir;
};

TEST_F(BarHotKeysPortal, TakesTheDesktopsGlobalShortcutsAndClosesTheirSessionAtTheEnd) {
  FakeShortcutsPortal portal(true);
  test::ChildProcess bar = StartBar();
  std::string log;
  EXPECT_TRUE(Says(bar, "hot keys through the desktop's global shortcuts portal", log)) << log;
  EXPECT_EQ(log.find("bind `quorvane --command"), std::string::npos) << log;
  // Keys are bound only when a recording starts.
  EXPECT_TRUE(portal.Bindings().empty());

  ASSERT_TRUE(Runs());
  bar.Signal(SIGTERM);
  const auto status = bar.Wait(20s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(portal.SessionClosed());
}

TEST_F(BarHotKeysPortal, WithoutGlobalShortcutsTheBarHasNoHotKeysAndSaysWhatToBind) {
  FakeShortcutsPortal portal(false);
  test::ChildProcess bar = StartBar();
  std::string log;
  EXPECT_TRUE(Says(bar, "offers no global shortcuts", log)) << log;
  EXPECT_TRUE(Says(bar, "no hot keys of our own here; bind `quorvane --command start|pause|resume|stop`", log)) << log;
  bar.Signal(SIGTERM);
  EXPECT_TRUE(bar.Wait(20s).has_value());
}

}  // namespace
}  // namespace quorvane
