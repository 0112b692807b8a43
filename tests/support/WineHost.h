#pragma once
// What a Windows test under Wine needs of the Linux host: file names in both forms (through
// Wine's own kernel32 exports), so that it can read what a Linux helper of the test writes.
#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/win32/WideTextWin32.h"

namespace quorvane::test {

// The Windows name of a Linux path ("/tmp/x" -> "Z:\tmp\x"), in UTF-8.
inline std::string DosPathOf(const std::string& unixPath) {
  using ToDos = WCHAR* (*)(const char*);
  const auto toDos = reinterpret_cast<ToDos>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  if (!toDos) throw std::runtime_error("not running under Wine: no wine_get_dos_file_name");
  WCHAR* dos = toDos(unixPath.c_str());
  if (!dos) throw std::runtime_error("Wine has no Windows name for " + unixPath);
  const std::string name = WideTextWin32::ToUtf8(dos);
  HeapFree(GetProcessHeap(), 0, dos);
  return name;
}

}  // namespace quorvane::test
