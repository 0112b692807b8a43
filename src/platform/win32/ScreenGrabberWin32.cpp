#include "platform/win32/ScreenGrabberWin32.h"

#include <windows.h>
// After windows.h, which it needs.
#include <dwmapi.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/win32/WideTextWin32.h"
#include "util/RowStride.h"

namespace quorvane {

namespace {
// CAPTUREBLT as the headers of old toolchains may lack it.
constexpr DWORD CaptureLayered = 0x40000000;

// A BITMAPINFO with room for a 256-entry colour table, built byte by byte where the table is
// concerned and passed to GDI as the structure it is.
struct DibInfo {
  BITMAPINFOHEADER header{};
  RGBQUAD colours[256]{};
  BITMAPINFO* Get() { return reinterpret_cast<BITMAPINFO*>(this); }
};
}  // namespace

struct ScreenGrabberWin32::Impl {
  HDC screen = nullptr;  // held within one scan only
  HDC memory = nullptr;  // the snapshot's DC, kept with the snapshot
  HBITMAP snapshot = nullptr;
  Rect recorded;                  // desktop coordinates of the snapshot; its size is the bitmap's
  int32_t width = 0, height = 0;  // the bitmap's size
  bool fresh = false;             // the snapshot holds this scan's screen
  bool inScan = false;
  int64_t failedGrabs = 0;
  uint64_t lastFrameOf = 0;  // the window WindowFrame last told of, and its frame then
  Rect lastFrame;
  DibInfo info;
  int32_t tableBits = 0;            // the depth whose table `info` holds
  std::vector<uint8_t> rows;        // full-width rows of the last grab, bottom-up
  std::vector<Rect> bounds, parts;  // the monitors, and their overlaps with `recorded`, of the last snapshot
  uint8_t tables[2][256 * 4] = {};  // the palette query's tables for 4 and 8 bits
  bool haveTable[2] = {false, false};
  POINT pointer{0, 0};  // the last position the system told (none while the secure desktop shows)

  ~Impl() {
    DropBitmaps();
    if (memory) DeleteDC(memory);
    if (screen) ReleaseDC(nullptr, screen);
  }

  HDC Screen() {
    if (!screen) screen = GetDC(nullptr);
    if (!screen) throw std::runtime_error("the screen cannot be read");
    return screen;
  }

  void DropBitmaps() {
    if (snapshot) DeleteObject(snapshot);
    snapshot = nullptr;
  }

  // The bitmaps keep the recorded rectangle's size whatever the screen does meanwhile.
  void EnsureSnapshot() {
    if (recorded.IsEmpty()) recorded = Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (recorded.IsEmpty()) throw std::runtime_error("the screen's size cannot be found");
    if (snapshot && (recorded.Width != width || recorded.Height != height)) DropBitmaps();
    if (!memory) memory = CreateCompatibleDC(Screen());
    if (!snapshot) snapshot = CreateCompatibleBitmap(Screen(), recorded.Width, recorded.Height);
    if (!memory || !snapshot) throw std::runtime_error("no memory for a copy of the screen");
    width = recorded.Width;
    height = recorded.Height;
  }

  // Into `bounds`, whose storage is kept from tick to tick.
  void MonitorBounds() {
    bounds.clear();
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR, HDC, LPRECT r, LPARAM list) -> BOOL {
          reinterpret_cast<std::vector<Rect>*>(list)->push_back(Rect::FromEdges(r->left, r->top, r->right, r->bottom));
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&bounds));
  }

  // The overlap of every monitor with the recorded rectangle, black around it. A copy that fails
  // writes nothing: the snapshot keeps the picture before it, and the failure is counted.
  void TakeSnapshot(bool layered) {
    EnsureSnapshot();
    const HGDIOBJ old = SelectObject(memory, snapshot);
    MonitorBounds();
    parts.clear();
    for (const Rect& monitor : bounds) {
      const Rect part = monitor.Intersection(recorded);
      if (!part.IsEmpty())
        parts.push_back(Rect{part.Left - recorded.Left, part.Top - recorded.Top, part.Width, part.Height});
    }
    if (!(parts.size() == 1 && parts.front() == Rect{0, 0, width, height})) PaintOffMonitorsBlack();
    bool copied = true;
    for (const Rect& part : parts)
      copied = BitBlt(memory, part.Left, part.Top, part.Width, part.Height, Screen(), part.Left + recorded.Left,
                      part.Top + recorded.Top, SRCCOPY | (layered ? CaptureLayered : 0)) != 0 &&
               copied;
    SelectObject(memory, old);  // GetDIBits wants the bitmap in no DC
    if (!copied) ++failedGrabs;
    fresh = true;
  }

  // The snapshot's pixels outside `parts` (snapshot coordinates), which no monitor shows.
  void PaintOffMonitorsBlack() {
    struct Region {
      HRGN handle;
      explicit Region(const Rect& r) : handle(CreateRectRgn(r.Left, r.Top, r.Right(), r.Bottom())) {}
      ~Region() {
        if (handle) DeleteObject(handle);
      }
    };
    Region off(Rect{0, 0, width, height});
    int kind = off.handle ? SIMPLEREGION : ERROR;
    for (const Rect& part : parts) {
      Region on(part);
      if (kind != ERROR) kind = on.handle ? CombineRgn(off.handle, off.handle, on.handle, RGN_DIFF) : ERROR;
    }
    if (kind == NULLREGION) return;  // the monitors cover it all
    if (kind == ERROR || !FillRgn(memory, off.handle, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))))
      PatBlt(memory, 0, 0, width, height, BLACKNESS);  // without the region, all of it first
  }

  void PrepareHeader(int32_t bits) {
    info.header = {};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;  // bottom-up and whole: the start scan counts from the bottom row
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bits);
    info.header.biCompression = BI_RGB;
    if (bits <= 8 && tableBits != bits) {
      const int slot = bits == 8;
      std::memcpy(info.colours, tables[slot], size_t{4} << bits);
      tableBits = bits;
    }
  }
};

ScreenGrabberWin32::ScreenGrabberWin32() : impl_(std::make_unique<Impl>()) {}

ScreenGrabberWin32::~ScreenGrabberWin32() = default;

Rect ScreenGrabberWin32::Open() {
  // The primary monitor's corner is the virtual screen's origin.
  const Rect primary{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (primary.IsEmpty()) throw std::runtime_error("the screen's size cannot be found");
  impl_->recorded = primary;  // until the recording says otherwise
  impl_->failedGrabs = 0;
  return primary;
}

std::vector<Monitor> ScreenGrabberWin32::Monitors() {
  std::vector<Monitor> monitors;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR handle, HDC, LPRECT, LPARAM list) -> BOOL {
        MONITORINFOEXW info{};
        info.cbSize = sizeof info;
        if (!GetMonitorInfoW(handle, &info)) return TRUE;
        auto& all = *reinterpret_cast<std::vector<Monitor>*>(list);
        Monitor m;
        m.Index = static_cast<int32_t>(all.size()) + 1;
        m.Name = WideTextWin32::ToUtf8(info.szDevice);
        const RECT& r = info.rcMonitor;
        m.Bounds = Rect::FromEdges(r.left, r.top, r.right, r.bottom);
        m.Primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
        all.push_back(m);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

std::optional<Rect> ScreenGrabberWin32::WindowFrame(uint64_t window) {
  const HWND handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
  if (!handle || !IsWindow(handle)) return std::nullopt;
  // The extended frame leaves out the invisible resize borders; without DWM the window's
  // rectangle is its frame.
  // A minimised window is parked far off the screen: the area stays where the window was.
  Impl& d = *impl_;
  if (IsIconic(handle) && d.lastFrameOf == window) return d.lastFrame;
  RECT r{};
  if (FAILED(DwmGetWindowAttribute(handle, DWMWA_EXTENDED_FRAME_BOUNDS, &r, sizeof r)) || r.right <= r.left) {
    if (!GetWindowRect(handle, &r)) return std::nullopt;
  }
  d.lastFrameOf = window;
  d.lastFrame = Rect::FromEdges(r.left, r.top, r.right, r.bottom);
  return d.lastFrame;
}

void ScreenGrabberWin32::SetRecordedArea(const Rect& area) {
  impl_->recorded = area;
  impl_->fresh = false;
}

int64_t ScreenGrabberWin32::FailedGrabs() const { return impl_->failedGrabs; }

void ScreenGrabberWin32::QueryPalette(int32_t bitsPerPixel, uint8_t* colourTable) {
  Impl& s = *impl_;
  const bool scanHeld = s.screen != nullptr;
  s.EnsureSnapshot();
  s.info.header = {};
  s.info.header.biSize = sizeof(BITMAPINFOHEADER);
  s.info.header.biWidth = s.width;
  s.info.header.biHeight = s.height;
  s.info.header.biPlanes = 1;
  s.info.header.biBitCount = static_cast<WORD>(bitsPerPixel);
  s.info.header.biCompression = BI_RGB;
  std::memset(s.info.colours, 0, sizeof s.info.colours);
  // No bits: the platform only fills the colour table it converts this depth with.
  if (GetDIBits(s.Screen(), s.snapshot, 0, static_cast<UINT>(s.height), nullptr, s.info.Get(), DIB_RGB_COLORS) == 0)
    throw std::runtime_error("the screen's colours cannot be read");
  const size_t entries = size_t{1} << bitsPerPixel;
  uint8_t* table = s.tables[bitsPerPixel == 8];
  for (size_t i = 0; i < entries; ++i) {
    table[i * 4 + 0] = s.info.colours[i].rgbBlue;
    table[i * 4 + 1] = s.info.colours[i].rgbGreen;
    table[i * 4 + 2] = s.info.colours[i].rgbRed;
    table[i * 4 + 3] = 0;
  }
  std::memcpy(colourTable, table, entries * 4);
  s.haveTable[bitsPerPixel == 8] = true;
  s.tableBits = 0;  // the header's table is set again from `tables` at the next grab
  if (!scanHeld && s.screen) {
    ReleaseDC(nullptr, s.screen);
    s.screen = nullptr;
  }
}

void ScreenGrabberWin32::GrabRect(const Rect& area, int32_t bitsPerPixel, uint8_t* bits, bool captureLayeredWindows) {
  Impl& s = *impl_;
  if (!bits || area.IsEmpty()) return;
  // A grab outside the recorded rectangle (none was set) makes it the rectangle.
  if (!s.recorded.Contains(area)) SetRecordedArea(area);
  if (!s.fresh || !s.inScan) s.TakeSnapshot(captureLayeredWindows);
  if (bitsPerPixel <= 8 && !s.haveTable[bitsPerPixel == 8]) {
    uint8_t unused[256 * 4];
    QueryPalette(bitsPerPixel, unused);
  }
  s.PrepareHeader(bitsPerPixel);
  const size_t fullStride = static_cast<size_t>(RowStride(s.width * bitsPerPixel));
  const size_t stride = static_cast<size_t>(RowStride(area.Width * bitsPerPixel));
  const int32_t rowCount = area.Height;
  if (s.rows.size() < fullStride * static_cast<size_t>(rowCount)) s.rows.resize(fullStride * s.height);  // once
  // Rows of the snapshot count from its bottom row.
  const int32_t start = s.recorded.Bottom() - area.Bottom();
  if (GetDIBits(s.Screen(), s.snapshot, static_cast<UINT>(start), static_cast<UINT>(rowCount), s.rows.data(),
                s.info.Get(), DIB_RGB_COLORS) != rowCount)
    throw std::runtime_error("the copy of the screen could not be read");
  // The rows came bottom-up and full width: take the slice, top row first. The left edge lies on a
  // 32-bit word, as the scanner's grabs always do.
  const size_t offset = static_cast<size_t>(area.Left - s.recorded.Left) * bitsPerPixel / 8;
  const size_t usedBits = static_cast<size_t>(area.Width) * bitsPerPixel;
  for (int32_t r = 0; r < rowCount; ++r) {
    const uint8_t* from = s.rows.data() + static_cast<size_t>(rowCount - 1 - r) * fullStride + offset;
    uint8_t* to = bits + static_cast<size_t>(r) * stride;
    std::memcpy(to, from, std::min(stride, fullStride - offset));
    if (bitsPerPixel == 32) {
      for (size_t i = 3; i < stride; i += 4) to[i] = 0;
      continue;
    }
    // Pad bits are zero, whatever lies right of the slice (pixels of the full row, or padding).
    const size_t fullBytes = usedBits / 8;
    if (usedBits % 8 != 0) to[fullBytes] &= static_cast<uint8_t>(0xFF00 >> (usedBits % 8));
    std::memset(to + (usedBits + 7) / 8, 0, stride - (usedBits + 7) / 8);
  }
}

Point ScreenGrabberWin32::PointerPosition() {
  // On the secure desktop (elevation prompt, locked screen) GetCursorPos fails: the pointer
  // stays where it was last seen rather than jumping to the corner.
  POINT p{0, 0};
  if (GetCursorPos(&p)) impl_->pointer = p;
  return Point{impl_->pointer.x, impl_->pointer.y};
}

void ScreenGrabberWin32::BeginScan() {
  impl_->inScan = true;
  impl_->fresh = false;
}

void ScreenGrabberWin32::EndScan() {
  impl_->inScan = false;
  impl_->fresh = false;
  if (impl_->screen) {
    ReleaseDC(nullptr, impl_->screen);
    impl_->screen = nullptr;
  }
}

}  // namespace quorvane
