/*
 * Converts text between UTF-8 and UTF-16 and turns system error codes into readable UTF-8,
 * measuring each conversion with a first call before filling a buffer of that size with a second.
 */
#include "platform/win32/WideTextWin32.h"

#include <windows.h>

namespace quorvane {

std::wstring WideTextWin32::FromUtf8(const std::string& text) {
  if (text.empty()) return {};
  // The explicit length keeps embedded nulls and leaves out a terminator: the two bytes of "é"
  // give n = 1. A failed count gives 0 and so an empty result.
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string WideTextWin32::ToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n, nullptr, nullptr);
  return narrow;
}

std::string WideTextWin32::SystemMessage(unsigned long errorCode) {
  wchar_t* buffer = nullptr;
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, errorCode, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // Without a system message, code 5 would read "error 5".
  std::wstring text = n > 0 && buffer ? std::wstring(buffer, n) : L"error " + std::to_wstring(errorCode);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  return ToUtf8(text);
}

}  // namespace quorvane
