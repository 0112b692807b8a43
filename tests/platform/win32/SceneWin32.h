#pragma once
// A window of known colours for the Windows capture tests: eight columns of pure colours, 20
// pixels each, which every palette holds.
#include <windows.h>

#include <chrono>
#include <cstdint>

#include "support/DesktopInputWin32.h"

namespace quorvane::test {

inline constexpr int SceneWidth = 160, SceneHeight = 96;
// Columns of pure colours, 20 pixels each; every palette holds these.
inline constexpr COLORREF Colours[8] = {RGB(0, 0, 0),   RGB(255, 255, 255), RGB(255, 0, 0),   RGB(0, 255, 0),
                                        RGB(0, 0, 255), RGB(255, 255, 0),   RGB(0, 255, 255), RGB(255, 0, 255)};

inline uint32_t SceneRgb(int x) {
  const COLORREF c = Colours[x / 20];
  return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

inline void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

inline LRESULT CALLBACK SceneProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    for (int i = 0; i < 8; ++i) {
      HBRUSH b = CreateSolidBrush(Colours[i]);
      RECT r{i * 20, 0, i * 20 + 20, SceneHeight};
      FillRect(dc, &r, b);
      DeleteObject(b);
    }
    EndPaint(w, &ps);
    return 0;
  }
  return DefWindowProcW(w, m, wp, lp);
}

// A borderless topmost window of colour columns, at (0, 0) unless told otherwise.
class Scene {
 public:
  explicit Scene(POINT at = {0, 0}) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = SceneProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QuorvaneTestScene";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"QuorvaneTestScene", L"scene", WS_POPUP | WS_VISIBLE,
                              at.x, at.y, SceneWidth, SceneHeight, nullptr, nullptr, wc.hInstance, nullptr);
    UpdateWindow(window_);
    // The X server shows the window a moment after it is mapped: wait until the screen has its
    // colours (a busy machine may take longer than any fixed pause).
    PumpUntil([at] { return Shown(at); }, std::chrono::seconds(30));
    Pump();
  }
  ~Scene() { Close(); }
  HWND Handle() const { return window_; }
  void Close() {
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
  }

 private:
  // Every column's colour at the middle of the window, read from the screen.
  static bool Shown(POINT at) {
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    bool shown = true;
    for (int i = 0; i < 8 && shown; ++i)
      shown = GetPixel(screen, at.x + i * 20 + 10, at.y + SceneHeight / 2) == Colours[i];
    ReleaseDC(nullptr, screen);
    return shown;
  }

  HWND window_;
};

}  // namespace quorvane::test
