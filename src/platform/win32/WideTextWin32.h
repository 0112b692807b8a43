#pragma once
// The program speaks UTF-8 everywhere; Windows' wide calls take UTF-16.
#include <string>

namespace quorvane {

class WideTextWin32 {
 public:
  static std::wstring FromUtf8(const std::string& text);
  static std::string ToUtf8(const std::wstring& text);
  // The system's message for an error code (GetLastError), in UTF-8, without the final line break.
  static std::string SystemMessage(unsigned long errorCode);
};

}  // namespace quorvane
