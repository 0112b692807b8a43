// The settings dialog's own loop, without the bar: a button pressed from another thread, as an
// accessibility tool or another program presses one (BM_CLICK), ends the dialog at once even when
// nothing else arrives to wake the loop.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ui/win32/SettingsDialogWin32.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

TEST(SettingsDialogWin32Test, AButtonPressedFromAnotherThreadEndsTheDialogAtOnce) {
  for (const int button : {SettingsDialogWin32::OkButtonId, SettingsDialogWin32::CancelButtonId}) {
    SettingsDialogWin32 dialog(nullptr);
    const HWND window = dialog.Window();
    const HWND pressed = dialog.Control(button);
    std::atomic<bool> ended{false}, stuck{false};
    std::thread presser([&] {
      while (!IsWindowVisible(window)) std::this_thread::sleep_for(10ms);
      std::this_thread::sleep_for(300ms);  // the loop is waiting by now
      SendMessageW(pressed, BM_CLICK, 0, 0);
      for (auto until = std::chrono::steady_clock::now() + 5s; !ended && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(10ms);
      if (!ended) {
        stuck = true;
        PostMessageW(window, WM_NULL, 0, 0);  // lets the test end
      }
    });
    const bool accepted = dialog.ShowModal();
    ended = true;
    presser.join();
    EXPECT_FALSE(stuck) << "the dialog went on waiting after button " << button;
    EXPECT_EQ(accepted, button == SettingsDialogWin32::OkButtonId);
  }
}

}  // namespace
}  // namespace quorvane
