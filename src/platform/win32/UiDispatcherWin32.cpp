/*
 * Queues work under a mutex and wakes the window's thread, which runs it in posting order.
 */
#include "platform/win32/UiDispatcherWin32.h"

#include <utility>

namespace quorvane {

namespace {
constexpr UINT RunMessage = WM_APP + 0x51;
constexpr wchar_t ClassName[] = L"QuorvaneDispatcher";
}  // namespace

UiDispatcherWin32::UiDispatcherWin32() : window_(ClassName, WindowProc, this, "the dispatcher's window") {}

UiDispatcherWin32::~UiDispatcherWin32() = default;

void UiDispatcherWin32::Post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(std::move(work));
  }
  PostMessageW(window_.Handle(), RunMessage, 0, 0);
}

void UiDispatcherWin32::RunPosted() {
  // One message drains the whole queue: after three quick posts the first may run all three, and
  // the other two find it empty.
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (posted_.empty()) return;
      work = std::move(posted_.front());
      posted_.pop_front();
    }
    // Called unlocked and already popped, so the work may call Post or pump messages that re-enter
    // here without deadlock or running twice.
    work();
  }
}

LRESULT CALLBACK UiDispatcherWin32::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RunMessage) {
    if (auto* self = MessageWindowWin32::Owner<UiDispatcherWin32>(window)) self->RunPosted();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace quorvane
