/*
 * Runs work posted from other threads on the thread that made the dispatcher, which must run a
 * message loop. Post queues the function under the mutex and sends a message to a message-only
 * window; WindowProc finds the object through the window's user data and RunPosted empties the
 * queue, first in, first out.
 */
#include "platform/win32/UiDispatcherWin32.h"

#include <stdexcept>
#include <utility>

#include "platform/win32/WideTextWin32.h"

namespace quorvane {

namespace {
constexpr UINT RunMessage = WM_APP + 0x51;
constexpr wchar_t ClassName[] = L"QuorvaneDispatcher";
}  // namespace

UiDispatcherWin32::UiDispatcherWin32() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = ClassName;
  RegisterClassW(&wc);  // fails harmlessly when a dispatcher made it before
  window_ = CreateWindowExW(0, ClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  if (!window_)
    throw std::runtime_error("cannot make the dispatcher's window: " + WideTextWin32::SystemMessage(GetLastError()));
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

UiDispatcherWin32::~UiDispatcherWin32() {
  // Cleared first, so that a message handled during destruction finds no object.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

void UiDispatcherWin32::Post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(std::move(work));
  }
  PostMessageW(window_, RunMessage, 0, 0);
}

void UiDispatcherWin32::RunPosted() {
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (posted_.empty()) return;
      work = std::move(posted_.front());
      posted_.pop_front();
    }
    // Called without the lock, so the work may itself call Post; what it adds runs in this same
    // loop, and its message then finds the queue empty.
    work();
  }
}

LRESULT CALLBACK UiDispatcherWin32::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RunMessage) {
    if (auto* self = reinterpret_cast<UiDispatcherWin32*>(GetWindowLongPtrW(window, GWLP_USERDATA))) self->RunPosted();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace quorvane
