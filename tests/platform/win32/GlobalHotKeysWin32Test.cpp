// The hot keys through RegisterHotKey, driven with SendInput as a user's keys would be.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "app/ShortCut.h"
#include "platform/win32/GlobalHotKeysWin32.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

// Fills the six events from both ends at once, so the keys go down in order and come up in
// reverse. At i = 0, Ctrl takes slot 0 for down and slot 5 for up, and virtualKey meets itself in
// slots 2 and 3.
void PressWithCtrlAlt(WORD virtualKey) {
  const WORD keys[3] = {VK_CONTROL, VK_MENU, virtualKey};
  INPUT input[6] = {};
  for (int i = 0; i < 3; ++i) {
    input[i].type = input[5 - i].type = INPUT_KEYBOARD;
    input[i].ki.wVk = input[5 - i].ki.wVk = keys[i];
    input[5 - i].ki.dwFlags = KEYEVENTF_KEYUP;
  }
  ASSERT_EQ(SendInput(6, input, sizeof(INPUT)), 6u);
}

// Dispatches this thread's messages for the whole time instead of stopping at the first action, so
// a surplus or unexpected action lands in the caller's list too.
void PumpFor(std::chrono::milliseconds time) {
  for (auto until = std::chrono::steady_clock::now() + time; std::chrono::steady_clock::now() < until;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    std::this_thread::sleep_for(10ms);
  }
}

TEST(GlobalHotKeysWin32Test, ARegisteredCombinationFiresItsActionUntilUnregistered) {
  GlobalHotKeysWin32 keys;
  std::vector<HotKeyAction> fired;
  keys.SetHandler([&](HotKeyAction a) { fired.push_back(a); });
  const HotKey pause = ShortCut::ToHotKey(ShortCut::Make(VK_F9, false, true, true));
  const HotKey stop = ShortCut::ToHotKey(ShortCut::Make(VK_F10, false, true, true));
  ASSERT_TRUE(keys.Register(HotKeyAction::Pause, pause));
  ASSERT_TRUE(keys.Register(HotKeyAction::Stop, stop));

  PressWithCtrlAlt(VK_F9);
  PumpFor(300ms);
  PressWithCtrlAlt(VK_F10);
  PumpFor(300ms);
  EXPECT_EQ(fired, (std::vector<HotKeyAction>{HotKeyAction::Pause, HotKeyAction::Stop}));

  EXPECT_TRUE(keys.Unregister(HotKeyAction::Pause));
  EXPECT_FALSE(keys.Unregister(HotKeyAction::Pause)) << "nothing left to unregister";
  // Emptied so that the next press is judged alone. That nothing comes can only be shown by
  // waiting the full time.
  fired.clear();
  PressWithCtrlAlt(VK_F9);
  PumpFor(300ms);
  EXPECT_TRUE(fired.empty());
}

TEST(GlobalHotKeysWin32Test, ACombinationHeldElsewhereOrNoKeyIsRefusedAndTheOthersStay) {
  // Two objects in one process are enough, since Windows refuses a combination that is already
  // registered, whoever holds it.
  GlobalHotKeysWin32 first, second;
  const HotKey key = ShortCut::ToHotKey(ShortCut::Make(VK_F11, false, true, true));
  ASSERT_TRUE(first.Register(HotKeyAction::Start, key));
  EXPECT_FALSE(second.Register(HotKeyAction::Start, key)) << "another holder has it";
  EXPECT_FALSE(second.Register(HotKeyAction::Stop, HotKey{})) << "no key";
  std::vector<HotKeyAction> fired;
  first.SetHandler([&](HotKeyAction a) { fired.push_back(a); });
  // Pressed after both refusals, to show that they did not disturb the registration held by first.
  PressWithCtrlAlt(VK_F11);
  PumpFor(300ms);
  EXPECT_EQ(fired, (std::vector<HotKeyAction>{HotKeyAction::Start}));
}

}  // namespace
}  // namespace quorvane
