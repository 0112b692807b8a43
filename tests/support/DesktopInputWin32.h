#pragma once
// Driving Windows programs as a user would, for the tests under Wine: the pointer and keys
// through SendInput (which reaches the low-level hook and RegisterHotKey too), waiting while
// this thread's messages are handled, and finding windows.
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace quorvane::test {

// Whether PumpFor has met a WM_QUIT, the end a program's message loop is told of.
inline bool& QuitPosted() {
  static bool posted = false;
  return posted;
}

// Handles this thread's messages for `time`.
inline void PumpFor(std::chrono::milliseconds time) {
  for (auto until = std::chrono::steady_clock::now() + time; std::chrono::steady_clock::now() < until;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) QuitPosted() = true;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Handles messages until `done` holds; false when it still does not after `timeout`.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
  for (auto until = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < until;) {
    if (done()) return true;
    PumpFor(std::chrono::milliseconds(20));
  }
  return done();
}

inline void SendMouse(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof input);
}

// A click of `button` (MOUSEEVENTF_LEFTDOWN or _RIGHTDOWN) at a screen point.
inline void ClickAt(POINT at, DWORD button = MOUSEEVENTF_LEFTDOWN) {
  SetCursorPos(at.x, at.y);
  SendMouse(button);
  SendMouse(button << 1);  // the matching ...UP flag
}

// The screen point of (x, y) in `window`'s client area.
inline POINT OnScreen(HWND window, int x, int y) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  return p;
}

// The middle of a window, on the screen.
inline POINT MiddleOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Presses the keys in order and lets them go in reverse order, as one combination.
inline void PressCombination(const std::vector<WORD>& keys) {
  std::vector<INPUT> input(keys.size() * 2);
  for (size_t i = 0; i < keys.size(); ++i) {
    INPUT& down = input[i];
    INPUT& up = input[input.size() - 1 - i];
    down.type = up.type = INPUT_KEYBOARD;
    down.ki.wVk = up.ki.wVk = keys[i];
    up.ki.dwFlags = KEYEVENTF_KEYUP;
  }
  SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

// Types `text` into the window with the keyboard focus, character by character.
inline void TypeText(const std::wstring& text) {
  std::vector<INPUT> input;
  for (wchar_t c : text) {
    INPUT key{};
    key.type = INPUT_KEYBOARD;
    key.ki.wScan = c;
    key.ki.dwFlags = KEYEVENTF_UNICODE;
    input.push_back(key);
    key.ki.dwFlags |= KEYEVENTF_KEYUP;
    input.push_back(key);
  }
  SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

inline std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

inline std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

// A window's place within its parent's client area (or on the screen for a top-level one).
inline RECT PlaceOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  if (HWND parent = GetAncestor(window, GA_PARENT); parent && parent != GetDesktopWindow())
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The visible top-level windows of a process with the given class.
inline std::vector<HWND> TopLevelWindows(DWORD processId, const std::wstring& className) {
  struct Search {
    DWORD pid;
    const std::wstring* name;
    std::vector<HWND> found;
  } search{processId, &className, {}};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == s->pid && IsWindowVisible(w) && ClassOf(w) == *s->name) s->found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The message box shown by a process, or null.
inline HWND MessageBoxOf(DWORD processId) {
  const std::vector<HWND> boxes = TopLevelWindows(processId, L"#32770");
  return boxes.empty() ? nullptr : boxes.front();
}

// The text of a message box (its static text control).
inline std::wstring MessageBoxText(HWND box) { return TextOf(GetDlgItem(box, 0xFFFF)); }

// The icons in Wine's own tray window, which it shows when no tray of the desktop takes them.
inline std::vector<HWND> WineTrayIcons() {
  std::vector<HWND> icons;
  HWND tray = FindWindowW(L"__winex11_standalone_tray", nullptr);
  if (!tray || !IsWindowVisible(tray)) return icons;
  for (HWND icon = GetWindow(tray, GW_CHILD); icon; icon = GetWindow(icon, GW_HWNDNEXT))
    if (IsWindowVisible(icon)) icons.push_back(icon);
  return icons;
}

}  // namespace quorvane::test
