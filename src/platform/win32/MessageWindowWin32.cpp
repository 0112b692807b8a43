/*
 * Ties a message-only window to this object's lifetime and keeps the owner's pointer in its user
 * data for the procedure to find.
 */
#include "platform/win32/MessageWindowWin32.h"

#include <stdexcept>
#include <string>

#include "platform/win32/WideTextWin32.h"

namespace quorvane {

MessageWindowWin32::MessageWindowWin32(const wchar_t* className, WNDPROC procedure, void* owner, const char* what) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  RegisterClassW(&wc);  // fails harmlessly when an earlier window of the class made it
  window_ = CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  if (!window_)
    throw std::runtime_error(std::string("cannot make ") + what + ": " + WideTextWin32::SystemMessage(GetLastError()));
  // Messages sent during CreateWindowExW come before this, so the procedure meets a null owner.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
}

MessageWindowWin32::~MessageWindowWin32() {
  // DestroyWindow sends further messages to the procedure, which must no longer find the owner.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

}  // namespace quorvane
