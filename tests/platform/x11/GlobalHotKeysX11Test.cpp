// System-wide hotkeys against a real X server, pressed with xdotool.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) break it

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/x11/GlobalHotKeysX11.h"
#include "platform/x11/PumpEventsX11.h"

namespace quorvane {
namespace {

using namespace std::chrono;

using A = HotKeyAction;
constexpr uint32_t Shift = HotKey::Shift, Ctrl = HotKey::Control, Alt = HotKey::Alt;

void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

class GlobalHotKeysX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_ = std::make_unique<GlobalHotKeysX11>();
    keys_->SetHandler([this](HotKeyAction action) { actions_.push_back(action); });
  }
  void Pump(milliseconds limit) { test::PumpEventsX11(*keys_, limit); }
  // Presses `keys` (xdotool names) and collects the actions that arrive.
  std::vector<HotKeyAction> Press(const std::string& keys, size_t expected) {
    actions_.clear();
    Shell("xdotool key " + keys);
    const auto end = steady_clock::now() + seconds(20);
    while (actions_.size() < expected && steady_clock::now() < end) Pump(milliseconds(50));
    Pump(milliseconds(300));
    return actions_;
  }

  std::unique_ptr<GlobalHotKeysX11> keys_;
  std::vector<HotKeyAction> actions_;
};

TEST_F(GlobalHotKeysX11Test, EachCombinationReachesTheLoopWithItsAction) {
  const struct {
    HotKey key;
    const char* keys;
  } cases[] = {
      {{XK_F9, Ctrl | Shift}, "ctrl+shift+F9"}, {{XK_a, Alt}, "alt+a"}, {{XK_Home, 0}, "Home"},
      {{XK_KP_7, Ctrl}, "ctrl+KP_Home"},  // the keypad key, whatever Num Lock makes of it
      {{XK_5, Ctrl | Alt}, "ctrl+alt+5"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(keys_->Register(A::Pause, c.key)) << c.keys;
    EXPECT_EQ(Press(c.keys, 1), std::vector<A>{A::Pause}) << c.keys;
  }
  ASSERT_TRUE(keys_->Register(A::Start, {XK_F9, Ctrl | Shift}));
  ASSERT_TRUE(keys_->Register(A::Stop, {XK_a, Alt}));
  EXPECT_EQ(Press("alt+a ctrl+shift+F9", 2), (std::vector<A>{A::Stop, A::Start}));
  // Other modifiers are other combinations.
  EXPECT_EQ(Press("ctrl+F9 shift+F9 F9 a ctrl+a", 0), std::vector<A>{});
}

TEST_F(GlobalHotKeysX11Test, LockKeysDoNotMatter) {
  ASSERT_TRUE(keys_->Register(A::Stop, {XK_F9, Ctrl | Shift}));
  Shell("xdotool key Caps_Lock key Num_Lock");
  EXPECT_EQ(Press("ctrl+shift+F9", 1), std::vector<A>{A::Stop});
  Shell("xdotool key Caps_Lock");
  EXPECT_EQ(Press("ctrl+shift+F9", 1), std::vector<A>{A::Stop});
  Shell("xdotool key Num_Lock");
  EXPECT_EQ(Press("ctrl+shift+F9", 1), std::vector<A>{A::Stop});
}

TEST_F(GlobalHotKeysX11Test, ACombinationHeldElsewhereIsRefusedAndTheOthersStillWork) {
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const KeyCode f9 = XKeysymToKeycode(other, XK_F9);
  XGrabKey(other, f9, ControlMask | ShiftMask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
  XSync(other, False);

  EXPECT_FALSE(keys_->Register(A::Start, {XK_F9, Ctrl | Shift}));
  EXPECT_TRUE(keys_->Register(A::Pause, {XK_a, Alt}));
  EXPECT_TRUE(keys_->Register(A::Stop, {XK_F9, Shift | Alt}));
  EXPECT_EQ(Press("ctrl+shift+F9 alt+a shift+alt+F9", 2), (std::vector<A>{A::Pause, A::Stop}));

  // Once the other client lets go, the key can be had.
  XCloseDisplay(other);
  ASSERT_TRUE(keys_->Register(A::Start, {XK_F9, Ctrl | Shift}));
  EXPECT_EQ(Press("ctrl+shift+F9", 1), std::vector<A>{A::Start});
}

TEST_F(GlobalHotKeysX11Test, NoKeyAndUnknownKeysAreNeverGrabbed) {
  EXPECT_FALSE(keys_->Register(A::Start, {}));
  EXPECT_FALSE(keys_->Register(A::Pause, {0, Ctrl}));
  EXPECT_FALSE(keys_->Register(A::Stop, {0x1234567, 0}));  // no key of this keyboard has this keysym
  // Had key code 0 been grabbed, every key would come to us.
  EXPECT_EQ(Press("a ctrl+b F5", 0), std::vector<A>{});
}

TEST_F(GlobalHotKeysX11Test, UnregisteredAndReplacedKeysStopFiring) {
  ASSERT_TRUE(keys_->Register(A::Start, {XK_a, Ctrl}));
  ASSERT_TRUE(keys_->Register(A::Pause, {XK_a, Alt}));
  EXPECT_FALSE(keys_->Register(A::Stop, {XK_a, Ctrl}));  // already ours for Start
  EXPECT_TRUE(keys_->Unregister(A::Start));
  EXPECT_FALSE(keys_->Unregister(A::Start));
  ASSERT_TRUE(keys_->Register(A::Pause, {XK_F9, Alt}));  // Pause moves to another key
  EXPECT_EQ(Press("ctrl+a alt+a alt+F9", 1), std::vector<A>{A::Pause});

  // A released combination is free for other clients again: their grab takes it from us.
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  XGrabKey(other, XKeysymToKeycode(other, XK_a), ControlMask, DefaultRootWindow(other), False, GrabModeAsync,
           GrabModeAsync);
  XSync(other, False);
  EXPECT_FALSE(keys_->Register(A::Start, {XK_a, Ctrl}));
  XCloseDisplay(other);
}

TEST(GlobalHotKeysX11Open, AMissingDisplayIsAClearError) {
  EXPECT_THROW(GlobalHotKeysX11(":987654"), std::runtime_error);
}

}  // namespace
}  // namespace quorvane
