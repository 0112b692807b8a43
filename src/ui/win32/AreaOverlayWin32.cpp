/*
 * Shows a frozen desktop picture in a popup window and turns window messages into calls on an
 * AreaSelection. The constructor prepares three bitmaps of equal size: the picture, a half-bright
 * copy and a back buffer that Paint composes from the other two. Mouse messages and the handled
 * keys update the selection and invalidate the window, so the next WM_PAINT shows the new state,
 * while Run pumps messages until the selection is no longer in progress. The selection works in
 * desktop coordinates and the drawing in client ones; ToDesktop and ToClient convert between them.
 */
#include "ui/win32/AreaOverlayWin32.h"

#include <windowsx.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/win32/WideTextWin32.h"

namespace quorvane {
namespace {

constexpr COLORREF FrameColour = RGB(0, 120, 215);

// A 32-bit top-down DIB section of `bounds`' size selected into a new DC; its pixels in `bits`.
HBITMAP MakePicture(const Rect& bounds, HDC& dc, HGDIOBJ& old, uint8_t*& bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = bounds.Width;
  // Negative for top row first. Rows of 32-bit pixels need no padding, so in a picture 1920 wide
  // pixel (10, 2) starts at byte (2 * 1920 + 10) * 4 = 15400.
  info.bmiHeader.biHeight = -bounds.Height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  dc = CreateCompatibleDC(nullptr);
  if (!bitmap || !dc || !pixels) {
    // Only the bitmap is freed here, as its handle has not reached the caller. The DC is already
    // in the caller's member through the reference, and the constructor's catch block deletes it.
    if (bitmap) DeleteObject(bitmap);
    throw std::runtime_error("no memory for the picture of the screen");
  }
  old = SelectObject(dc, bitmap);
  bits = static_cast<uint8_t*>(pixels);
  return bitmap;
}

void Release(HDC& dc, HBITMAP& bitmap, HGDIOBJ old) {
  if (dc) {
    // GDI does not delete a bitmap that is still selected into a DC, so the original one goes back
    // first.
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  if (bitmap) DeleteObject(bitmap);
  dc = nullptr;
  bitmap = nullptr;
}

LPCWSTR CursorFor(AreaSelection::Handle handle) {
  using H = AreaSelection::Handle;
  switch (handle) {
    case H::TopLeft:
    case H::BottomRight: return IDC_SIZENWSE;
    case H::TopRight:
    case H::BottomLeft: return IDC_SIZENESW;
    case H::Left:
    case H::Right: return IDC_SIZEWE;
    case H::Top:
    case H::Bottom: return IDC_SIZENS;
    case H::Inside: return IDC_SIZEALL;
    case H::None: break;
  }
  return IDC_CROSS;
}

// Grows inwards from `r`, which is a copy: with thickness 2, (0, 0, 100, 50) gets one frame there
// and one at (1, 1, 99, 49).
void Outline(HDC dc, RECT r, int thickness) {
  HBRUSH brush = CreateSolidBrush(FrameColour);
  for (int i = 0; i < thickness; ++i) {
    FrameRect(dc, &r, brush);
    InflateRect(&r, -1, -1);
  }
  DeleteObject(brush);
}

}  // namespace

AreaOverlayWin32::AreaOverlayWin32(const DesktopPicture& picture, std::vector<AreaSelection::CandidateWindow> windows)
    : bounds_(picture.Bounds), selection_(picture.Bounds, picture.Monitors, std::move(windows)) {
  // A constructor that throws gets no destructor call, so the catch block has to free whatever was
  // made so far.
  try {
    uint8_t* bright = nullptr;
    uint8_t* dimmed = nullptr;
    uint8_t* unused = nullptr;
    bright_ = MakePicture(bounds_, brightDc_, brightOld_, bright);
    dimmed_ = MakePicture(bounds_, dimmedDc_, dimmedOld_, dimmed);
    back_ = MakePicture(bounds_, backDc_, backOld_, unused);
    // Checked before the copies below, which read exactly this many bytes: 1920 by 1080 needs
    // 8,294,400.
    const size_t bytes = size_t(bounds_.Width) * size_t(bounds_.Height) * 4;
    if (picture.Pixels.size() < bytes) throw std::runtime_error("the picture of the screen is incomplete");
    std::memcpy(bright, picture.Pixels.data(), bytes);
    // What is not chosen shows at half brightness.
    for (size_t i = 0; i < bytes; ++i) dimmed[i] = static_cast<uint8_t>(picture.Pixels[i] >> 1);

    WNDCLASSW wc{};
    // Without this style the window gets no WM_LBUTTONDBLCLK.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_CROSS);
    wc.lpszClassName = WindowClass;
    RegisterClassW(&wc);  // fails harmlessly when the class is there from an earlier overlay
    window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, WindowClass, L"Quorvane", WS_POPUP, bounds_.Left,
                              bounds_.Top, bounds_.Width, bounds_.Height, nullptr, nullptr, wc.hInstance, this);
    if (!window_) throw std::runtime_error("cannot open the overlay: " + WideTextWin32::SystemMessage(GetLastError()));
  } catch (...) {
    Release(brightDc_, bright_, brightOld_);
    Release(dimmedDc_, dimmed_, dimmedOld_);
    Release(backDc_, back_, backOld_);
    throw;
  }
}

AreaOverlayWin32::~AreaOverlayWin32() {
  // Goes first, while the object is whole: WM_NCDESTROY comes back through Procedure and clears
  // window_.
  if (window_) DestroyWindow(window_);
  Release(brightDc_, bright_, brightOld_);
  Release(dimmedDc_, dimmed_, dimmedOld_);
  Release(backDc_, back_, backOld_);
}

std::optional<CaptureArea> AreaOverlayWin32::Run() {
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  SetFocus(window_);
  UpdateWindow(window_);
  MSG msg;
  while (selection_.GetState() == AreaSelection::State::Selecting && IsWindow(window_)) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // 0 is WM_QUIT and -1 an error. Either way the selection is not confirmed, so the result is
    // empty.
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (window_) ShowWindow(window_, SW_HIDE);
  if (selection_.GetState() != AreaSelection::State::Confirmed) return std::nullopt;
  return selection_.Result();
}

LRESULT CALLBACK AreaOverlayWin32::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<AreaOverlayWin32*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;  // the messages of the creation come before CreateWindowExW returns
  }
  auto* self = reinterpret_cast<AreaOverlayWin32*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Some messages arrive before WM_NCCREATE has stored the object.
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    self->window_ = nullptr;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT AreaOverlayWin32::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  using Key = AreaSelection::Key;
  switch (message) {
    // Claims the background is erased; Paint covers the whole client area anyway, and erasing
    // would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window_, &ps);
      Paint(dc);
      EndPaint(window_, &ps);
      return 0;
    }
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        POINT p;
        // Already in desktop coordinates, so ToDesktop is not applied.
        GetCursorPos(&p);
        SetCursor(LoadCursorW(nullptr, CursorFor(selection_.HandleAt(Point{p.x, p.y}))));
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
      // Keeps moves and the release coming here even when the pointer leaves the window during a
      // drag.
      SetCapture(window_);
      selection_.PointerPressed(ToDesktop(lParam));
      Changed();
      return 0;
    case WM_MOUSEMOVE:
      selection_.PointerMoved(ToDesktop(lParam));
      Changed();
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == window_) ReleaseCapture();
      selection_.PointerReleased(ToDesktop(lParam));
      Changed();
      return 0;
    // Replaces the second WM_LBUTTONDOWN of a double click.
    case WM_LBUTTONDBLCLK:
      selection_.DoubleClicked(ToDesktop(lParam));
      Changed();
      return 0;
    case WM_KEYDOWN: {
      const bool shift = GetKeyState(VK_SHIFT) < 0;
      switch (wParam) {
        case VK_LEFT: selection_.KeyPressed(Key::Left, shift); break;
        case VK_RIGHT: selection_.KeyPressed(Key::Right, shift); break;
        case VK_UP: selection_.KeyPressed(Key::Up, shift); break;
        case VK_DOWN: selection_.KeyPressed(Key::Down, shift); break;
        case VK_RETURN: selection_.KeyPressed(Key::Enter, shift); break;
        case VK_ESCAPE: selection_.KeyPressed(Key::Escape, shift); break;
        default: return 0;
      }
      Changed();
      return 0;
    }
    case WM_CLOSE:
      // Closing the overlay is cancelling it.
      selection_.KeyPressed(Key::Escape, false);
      // Not passed on to DefWindowProcW, which would destroy the window; Run hides it and the
      // destructor destroys it.
      return 0;
    default: break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

// Invalid regions add up until the next WM_PAINT, so a burst of moves may cost one repaint.
void AreaOverlayWin32::Changed() { InvalidateRect(window_, nullptr, FALSE); }

// The macros keep the sign, which matters for a captured pointer left of or above the window. With
// bounds_.Left at -1920, client x 100 becomes -1820.
Point AreaOverlayWin32::ToDesktop(LPARAM lParam) const {
  return Point{bounds_.Left + GET_X_LPARAM(lParam), bounds_.Top + GET_Y_LPARAM(lParam)};
}

RECT AreaOverlayWin32::ToClient(const Rect& area) const {
  return RECT{area.Left - bounds_.Left, area.Top - bounds_.Top, area.Right() - bounds_.Left,
              area.Bottom() - bounds_.Top};
}

void AreaOverlayWin32::Paint(HDC target) {
  // Drawn off the screen first: no flicker while a drag repaints on every move.
  BitBlt(backDc_, 0, 0, bounds_.Width, bounds_.Height, dimmedDc_, 0, 0, SRCCOPY);
  auto bright = [&](const RECT& r) {
    // All three bitmaps share one layout, so the same coordinates serve as source and destination.
    BitBlt(backDc_, r.left, r.top, r.right - r.left, r.bottom - r.top, brightDc_, r.left, r.top, SRCCOPY);
  };
  if (const std::optional<Rect> hovered = selection_.HoveredWindowFrame()) {
    const RECT frame = ToClient(*hovered);
    bright(frame);
    Outline(backDc_, frame, 2);
  }
  if (const std::optional<Rect>& chosen = selection_.Selection()) {
    RECT area = ToClient(*chosen);
    bright(area);
    InflateRect(&area, 1, 1);  // the outline lies around the area, not on its pixels
    Outline(backDc_, area, 1);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    HBRUSH frameBrush = CreateSolidBrush(FrameColour);
    // Drawn after the outline so that the squares lie on top of it.
    for (const Rect& handle : selection_.HandleRects()) {
      const RECT square = ToClient(handle);
      FillRect(backDc_, &square, white);
      FrameRect(backDc_, &square, frameBrush);
    }
    DeleteObject(frameBrush);
    const std::wstring size = WideTextWin32::FromUtf8(selection_.SizeText());
    if (!size.empty()) {
      const HGDIOBJ oldFont = SelectObject(backDc_, GetStockObject(DEFAULT_GUI_FONT));
      SIZE extent{};
      GetTextExtentPoint32W(backDc_, size.c_str(), static_cast<int>(size.size()), &extent);
      // Above the area's top-left corner, or inside it where the desktop ends.
      RECT label{area.left, area.top - extent.cy - 8, area.left + extent.cx + 8, area.top - 4};
      // With area.top 10 and text 13 high, label.top is -11; moving it down by 25 puts it at 14,
      // four below area.top.
      if (label.top < 0) OffsetRect(&label, 4, area.top + 4 - label.top);
      HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
      FillRect(backDc_, &label, black);
      SetBkMode(backDc_, TRANSPARENT);
      SetTextColor(backDc_, RGB(255, 255, 255));
      DrawTextW(backDc_, size.c_str(), static_cast<int>(size.size()), &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      // The back DC outlives this call, so its own font is put back.
      SelectObject(backDc_, oldFont);
    }
  }
  BitBlt(target, 0, 0, bounds_.Width, bounds_.Height, backDc_, 0, 0, SRCCOPY);
}

}  // namespace quorvane
