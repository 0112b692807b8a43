#pragma once
// Runs posted work on the thread that made the dispatcher, from its message loop: a hidden
// message-only window receives one message per post, so the work also runs inside modal loops
// and message boxes, which dispatch window messages but drop thread messages.
#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

#include "platform/win32/MessageWindowWin32.h"
#include "util/UiDispatcher.h"

namespace quorvane {

class UiDispatcherWin32 final : public UiDispatcher {
 public:
  UiDispatcherWin32();  // throws std::runtime_error when the window cannot be made
  ~UiDispatcherWin32() override;
  UiDispatcherWin32(const UiDispatcherWin32&) = delete;
  UiDispatcherWin32& operator=(const UiDispatcherWin32&) = delete;

  void Post(std::function<void()> work) override;  // from any thread

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void RunPosted();

  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;  // guarded by mutex_
  MessageWindowWin32 window_;                 // destroyed first: no message reaches a dispatcher half gone
};

}  // namespace quorvane
