#pragma once
// A Windows program started by a test (a recording's player, quorvane.exe); ended if it still
// runs when the test is over.
#include <windows.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32/WideTextWin32.h"
#include "support/DesktopInputWin32.h"

namespace quorvane::test {

class ChildProcessWin32 {
 public:
  // `folder` empty: the test's own; `output` non-null: the program's stdout and stderr.
  explicit ChildProcessWin32(const std::wstring& commandLine, const std::wstring& folder = L"",
                             HANDLE output = nullptr) {
    std::wstring command = commandLine;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (output) {
      si.dwFlags = STARTF_USESTDHANDLES;
      si.hStdOutput = si.hStdError = output;
    }
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, output != nullptr, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &si, &pi_))
      throw std::runtime_error("cannot start " + WideTextWin32::ToUtf8(commandLine) + ": " +
                               WideTextWin32::SystemMessage(GetLastError()));
  }
  // A recording (or any program) started by its own name.
  static ChildProcessWin32 Run(const std::string& program) {
    return ChildProcessWin32(L"\"" + WideTextWin32::FromUtf8(program) + L"\"");
  }
  ~ChildProcessWin32() {
    if (Running()) TerminateProcess(pi_.hProcess, 99);
    WaitForSingleObject(pi_.hProcess, 10000);
    CloseHandle(pi_.hThread);
    CloseHandle(pi_.hProcess);
  }
  ChildProcessWin32(const ChildProcessWin32&) = delete;
  ChildProcessWin32& operator=(const ChildProcessWin32&) = delete;

  DWORD Id() const { return pi_.dwProcessId; }
  bool Running() const { return WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }

  // The first visible top-level window of `className` (of any class when empty), once it shows;
  // null if the program ends or `timeout` passes first.
  HWND WaitForWindow(const std::wstring& className = L"",
                     std::chrono::milliseconds timeout = std::chrono::seconds(60)) const {
    for (auto until = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < until;) {
      for (HWND w : VisibleWindows()) {
        if (className.empty() || ClassOf(w) == className) return w;
      }
      if (WaitForSingleObject(pi_.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }
  // The exit code, or -1 while it still runs after `timeout`.
  int ExitCode(std::chrono::milliseconds timeout) const {
    if (WaitForSingleObject(pi_.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return static_cast<int>(code);
  }
  // What the program shows, for a failure's message: each visible window's class and title, and
  // a message box's words.
  std::string Showing() const {
    std::wstring shown;
    for (HWND w : VisibleWindows()) {
      shown += L"[" + ClassOf(w) + L"] \"" + TextOf(w) + L"\"";
      if (ClassOf(w) == L"#32770") shown += L": " + MessageBoxText(w);
      shown += L"\n";
    }
    if (!Running()) shown += L"(the program has ended)";
    return WideTextWin32::ToUtf8(shown.empty() ? L"no window" : shown);
  }

 private:
  std::vector<HWND> VisibleWindows() const {
    struct Search {
      DWORD pid;
      std::vector<HWND> found;
    } search{pi_.dwProcessId, {}};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
          auto* s = reinterpret_cast<Search*>(p);
          DWORD pid = 0;
          GetWindowThreadProcessId(w, &pid);
          if (pid == s->pid && IsWindowVisible(w)) s->found.push_back(w);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  PROCESS_INFORMATION pi_{};
};

}  // namespace quorvane::test
