// System-wide hotkeys against a real X server, pressed with xdotool.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) break it

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "PumpEventsX11.h"
#include "ui/GlobalHotKeysX11.h"

namespace quorvane {
namespace {

using namespace std::chrono;

constexpr uint32_t VK_F9 = 0x78, VK_A = 0x41, VK_5 = 0x35, VK_HOME = 0x24, VK_NUMPAD7 = 0x67;

void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

class GlobalHotKeysX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_ = std::make_unique<GlobalHotKeysX11>();
    keys_->SetHandler([this](int32_t id) { ids_.push_back(id); });
  }
  void Pump(milliseconds limit) { test::PumpEventsX11(*keys_, limit); }
  // Presses `keys` (xdotool names) and collects the ids that arrive.
  std::vector<int32_t> Press(const std::string& keys, size_t expected) {
    ids_.clear();
    Shell("xdotool key " + keys);
    const auto end = steady_clock::now() + seconds(20);
    while (ids_.size() < expected && steady_clock::now() < end) Pump(milliseconds(50));
    Pump(milliseconds(300));
    return ids_;
  }

  std::unique_ptr<GlobalHotKeysX11> keys_;
  std::vector<int32_t> ids_;
};

TEST_F(GlobalHotKeysX11Test, EachCombinationReachesTheLoopWithItsId) {
  ASSERT_TRUE(keys_->RegisterHotKey(0x3001, MOD_CONTROL | MOD_SHIFT, VK_F9));
  ASSERT_TRUE(keys_->RegisterHotKey(0x3002, MOD_ALT, VK_A));
  ASSERT_TRUE(keys_->RegisterHotKey(0x3003, 0, VK_HOME));
  ASSERT_TRUE(keys_->RegisterHotKey(0x3004, MOD_CONTROL, VK_NUMPAD7));
  ASSERT_TRUE(keys_->RegisterHotKey(0x3005, MOD_CONTROL | MOD_ALT, VK_5));
  struct Case {
    const char* keys;
    std::vector<int32_t> ids;
  };
  const Case cases[] = {
      {"ctrl+shift+F9", {0x3001}},
      {"alt+a", {0x3002}},
      {"Home", {0x3003}},
      {"ctrl+KP_Home", {0x3004}},  // the keypad key, whatever Num Lock makes of it
      {"ctrl+alt+5", {0x3005}},
      {"ctrl+F9 shift+F9 F9 a ctrl+a", {}},  // other modifiers are other combinations
  };
  for (const Case& c : cases) EXPECT_EQ(Press(c.keys, c.ids.size()), c.ids) << c.keys;
}

TEST_F(GlobalHotKeysX11Test, LockKeysDoNotMatter) {
  ASSERT_TRUE(keys_->RegisterHotKey(7, MOD_CONTROL | MOD_SHIFT, VK_F9));
  Shell("xdotool key Caps_Lock key Num_Lock");
  EXPECT_EQ(Press("ctrl+shift+F9", 1), std::vector<int32_t>{7});
  Shell("xdotool key Caps_Lock");
  EXPECT_EQ(Press("ctrl+shift+F9", 1), std::vector<int32_t>{7});
  Shell("xdotool key Num_Lock");
  EXPECT_EQ(Press("ctrl+shift+F9", 1), std::vector<int32_t>{7});
}

TEST_F(GlobalHotKeysX11Test, ACombinationHeldElsewhereIsRefusedAndTheOthersStillWork) {
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const KeyCode f9 = XKeysymToKeycode(other, XK_F9);
  XGrabKey(other, f9, ControlMask | ShiftMask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
  XSync(other, False);

  EXPECT_FALSE(keys_->RegisterHotKey(1, MOD_CONTROL | MOD_SHIFT, VK_F9));
  EXPECT_TRUE(keys_->RegisterHotKey(2, MOD_ALT, VK_A));
  EXPECT_TRUE(keys_->RegisterHotKey(3, MOD_SHIFT | MOD_ALT, VK_F9));
  EXPECT_EQ(Press("ctrl+shift+F9 alt+a shift+alt+F9", 2), (std::vector<int32_t>{2, 3}));

  // Once the other client lets go, the key can be had.
  XCloseDisplay(other);
  ASSERT_TRUE(keys_->RegisterHotKey(1, MOD_CONTROL | MOD_SHIFT, VK_F9));
  EXPECT_EQ(Press("ctrl+shift+F9", 1), std::vector<int32_t>{1});
}

TEST_F(GlobalHotKeysX11Test, KeyZeroAndUnknownKeysAreNeverGrabbed) {
  EXPECT_FALSE(keys_->RegisterHotKey(1, 0, 0));
  EXPECT_FALSE(keys_->RegisterHotKey(2, MOD_CONTROL, 0));
  EXPECT_FALSE(keys_->RegisterHotKey(3, 0, 0x07));  // no key has this virtual-key code
  // Had key 0 been grabbed, every key would come to us.
  EXPECT_EQ(Press("a ctrl+b F5", 0), std::vector<int32_t>{});
}

TEST_F(GlobalHotKeysX11Test, UnregisteredAndReplacedKeysStopFiring) {
  ASSERT_TRUE(keys_->RegisterHotKey(1, MOD_CONTROL, VK_A));
  ASSERT_TRUE(keys_->RegisterHotKey(2, MOD_ALT, VK_A));
  EXPECT_FALSE(keys_->RegisterHotKey(3, MOD_CONTROL, VK_A));  // already ours under id 1
  EXPECT_TRUE(keys_->UnregisterHotKey(1));
  EXPECT_FALSE(keys_->UnregisterHotKey(1));
  ASSERT_TRUE(keys_->RegisterHotKey(2, MOD_ALT, VK_F9));  // id 2 moves to another key
  EXPECT_EQ(Press("ctrl+a alt+a alt+F9", 1), std::vector<int32_t>{2});

  // A released combination is free for other clients again: their grab takes it from us.
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  XGrabKey(other, XKeysymToKeycode(other, XK_a), ControlMask, DefaultRootWindow(other), False, GrabModeAsync,
           GrabModeAsync);
  XSync(other, False);
  EXPECT_FALSE(keys_->RegisterHotKey(1, MOD_CONTROL, VK_A));
  XCloseDisplay(other);
}

TEST(GlobalHotKeysX11Open, AMissingDisplayIsAClearError) {
  EXPECT_THROW(GlobalHotKeysX11(":987654"), std::runtime_error);
}

}  // namespace
}  // namespace quorvane
