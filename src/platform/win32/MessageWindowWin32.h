#pragma once
// A hidden message-only window of the calling thread, for messages posted to an object from
// other threads or from hooks: its class is registered on first use, its procedure finds the
// object through Owner, and the window goes with this object.
#include <windows.h>

namespace quorvane {

class MessageWindowWin32 final {
 public:
  // Throws std::runtime_error naming `what` when the window cannot be made.
  MessageWindowWin32(const wchar_t* className, WNDPROC procedure, void* owner, const char* what);
  ~MessageWindowWin32();  // messages still queued for it are dropped
  MessageWindowWin32(const MessageWindowWin32&) = delete;
  MessageWindowWin32& operator=(const MessageWindowWin32&) = delete;

  HWND Handle() const { return window_; }
  // The owner given at creation, or null once the window is going.
  template <class T>
  static T* Owner(HWND window) {
    return reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  }

 private:
  HWND window_ = nullptr;
};

}  // namespace quorvane
