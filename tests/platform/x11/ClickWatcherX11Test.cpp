// The system-wide press watcher against a real X server, with real input from xdotool.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) break it

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "capture/ClickMarker.h"
#include "platform/x11/ClickWatcherX11.h"
#include "platform/x11/PumpEventsX11.h"

namespace quorvane {
namespace {

using namespace std::chrono;

void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

class ClickWatcherX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    watcher_ = std::make_unique<ClickWatcherX11>();
    ASSERT_TRUE(watcher_->Start([this](MouseButton button) { presses_.push_back(button); }));
  }

  // Dispatches events until `count` presses have arrived or a generous time has passed, then
  // a little longer to catch any surplus.
  void WaitForPresses(size_t count) {
    const auto end = steady_clock::now() + seconds(20);
    while (presses_.size() < count && steady_clock::now() < end) Pump(milliseconds(100));
    Pump(milliseconds(200));
  }
  void Pump(milliseconds limit) { test::PumpEventsX11(*watcher_, limit); }

  std::unique_ptr<ClickWatcherX11> watcher_;
  std::vector<MouseButton> presses_;
};

TEST_F(ClickWatcherX11Test, EachButtonArrivesOnceAsItsButton) {
  const struct {
    int button;
    MouseButton reported;
  } cases[] = {{1, MouseButton::Left}, {3, MouseButton::Right}, {2, MouseButton::Other}};
  for (const auto& c : cases) {
    SCOPED_TRACE("button " + std::to_string(c.button));
    presses_.clear();
    Shell("xdotool click " + std::to_string(c.button));
    WaitForPresses(2);  // a release reported as a press would show here
    EXPECT_EQ(presses_, (std::vector<MouseButton>{c.reported}));
  }
}

TEST_F(ClickWatcherX11Test, MovesAndTheWheelMarkNoClick) {
  ClickMarker marker;
  marker.StartWatching(watcher_.get());  // replaces the fixture's procedure
  ASSERT_TRUE(marker.Watching());
  Shell("xdotool mousemove 10 10 mousemove 300 200 click 4 click 5 click 2");
  Pump(milliseconds(1500));
  EXPECT_EQ(marker.Code(), 0);
  Shell("xdotool click 1 click 3 mouseup 1");  // left, then right: the latest press wins
  const auto end = steady_clock::now() + seconds(20);
  while (marker.Code() != 2 && steady_clock::now() < end) Pump(milliseconds(100));
  EXPECT_EQ(marker.Code(), 2);
  marker.StopWatching();
  EXPECT_FALSE(marker.Watching());
}

TEST_F(ClickWatcherX11Test, PressesArriveDuringAnotherClientsGrabAndStillReachTheirWindow) {
  // Another client owns a window over the whole screen that wants button presses...
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const Window root = DefaultRootWindow(other);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = ButtonPressMask;
  const Window window =
      XCreateWindow(other, root, 0, 0, DisplayWidth(other, 0), DisplayHeight(other, 0), 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
  XMapRaised(other, window);
  XSync(other, False);
  auto windowPresses = [&] {
    int n = 0;
    XSync(other, False);
    while (XPending(other)) {
      XEvent e;
      XNextEvent(other, &e);
      if (e.type == ButtonPress) ++n;
    }
    return n;
  };

  // ... and sees the press although we watch it: nothing is swallowed.
  Shell("xdotool mousemove 50 50 click 1");
  WaitForPresses(2);
  EXPECT_EQ(presses_, (std::vector<MouseButton>{MouseButton::Left}));
  int seen = 0;
  for (auto end = steady_clock::now() + seconds(20); seen == 0 && steady_clock::now() < end; Pump(milliseconds(50)))
    seen = windowPresses();
  EXPECT_EQ(seen, 1);

  // While it holds an active pointer grab, the press still reaches us.
  ASSERT_EQ(XGrabPointer(other, window, False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync, GrabModeAsync, None,
                         None, CurrentTime),
            GrabSuccess);
  XSync(other, False);
  presses_.clear();
  Shell("xdotool click 3");
  WaitForPresses(2);
  EXPECT_EQ(presses_, (std::vector<MouseButton>{MouseButton::Right}));
  XUngrabPointer(other, CurrentTime);
  XCloseDisplay(other);
}

TEST_F(ClickWatcherX11Test, AfterStopNothingIsReported) {
  EXPECT_TRUE(watcher_->Stop());
  EXPECT_FALSE(watcher_->Stop());
  Shell("xdotool click 1");
  Pump(milliseconds(1000));
  EXPECT_TRUE(presses_.empty());
  // Started again, it reports again.
  ASSERT_TRUE(watcher_->Start([this](MouseButton button) { presses_.push_back(button); }));
  Shell("xdotool click 1");
  WaitForPresses(2);
  EXPECT_EQ(presses_, (std::vector<MouseButton>{MouseButton::Left}));
}

TEST(ClickWatcherX11Open, AMissingDisplayIsAClearError) {
  EXPECT_THROW(ClickWatcherX11(":987654"), std::runtime_error);
}

}  // namespace
}  // namespace quorvane
