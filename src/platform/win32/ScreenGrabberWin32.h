#pragma once
// The Windows desktop through GDI as the recorder's ScreenSource, in virtual-screen coordinates
// (the primary monitor's corner at 0,0, other monitors possibly at negative positions). The first
// grab of a tick's scan copies the recorded rectangle once with BitBlt (SRCCOPY, with CAPTUREBLT
// when layered windows are wanted), monitor by monitor, into a bitmap of the recording's size:
// whatever lies off every monitor, or off a screen that has shrunk since the start, stays black.
// Every grab of the scan then takes its rows from that copy with GetDIBits, which converts them
// to the recording's depth (at 4 and 8 bits through the colour table of the palette query).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "capture/ScreenSource.h"

namespace quorvane {

class ScreenGrabberWin32 final : public ScreenSource {
 public:
  ScreenGrabberWin32();
  ~ScreenGrabberWin32() override;
  ScreenGrabberWin32(const ScreenGrabberWin32&) = delete;
  ScreenGrabberWin32& operator=(const ScreenGrabberWin32&) = delete;

  Rect Open() override;
  void QueryPalette(int32_t bitsPerPixel, uint8_t* colourTable) override;
  void GrabRect(const Rect& area, int32_t bitsPerPixel, uint8_t* bits, bool captureLayeredWindows) override;
  Point PointerPosition() override;
  // EnumDisplayMonitors' order; names are the devices' ("\\.\DISPLAY1").
  std::vector<Monitor> Monitors() override;
  // `window` is an HWND: DWM's extended frame bounds, else the window's rectangle.
  std::optional<Rect> WindowFrame(uint64_t window) override;
  void SetRecordedArea(const Rect& area) override;
  void BeginScan() override;
  void EndScan() override;
  // Snapshots since Open whose BitBlt failed: their scans saw the picture before them again.
  int64_t FailedGrabs() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane
