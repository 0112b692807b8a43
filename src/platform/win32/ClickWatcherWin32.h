#pragma once
// Mouse button presses anywhere on the desktop through a low-level mouse hook. The system waits
// on the hook for every mouse event of the desktop, and removes a hook that keeps it waiting too
// long, so the hook lives on a thread of its own that does nothing but wait for messages: the
// recording's thread may be busy for seconds with a frame. Each press is posted to a hidden
// window of the thread that started the watcher, where the handler runs; every event goes on
// unchanged.
#include <windows.h>

#include <memory>
#include <thread>

#include "capture/ClickSource.h"
#include "platform/win32/MessageWindowWin32.h"

namespace quorvane {

class ClickWatcherWin32 final : public ClickSource {
 public:
  ClickWatcherWin32() = default;
  ~ClickWatcherWin32() override;
  ClickWatcherWin32(const ClickWatcherWin32&) = delete;
  ClickWatcherWin32& operator=(const ClickWatcherWin32&) = delete;

  bool Start(PressHandler onPress) override;  // on the thread that is to receive the presses
  bool Stop() override;

 private:
  static LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  PressHandler handler_;
  std::unique_ptr<MessageWindowWin32> receiver_;  // on the starting thread, while watching
  std::thread hookThread_;
  DWORD hookThreadId_ = 0;
};

}  // namespace quorvane
