#pragma once
// The primary screen through GDI as the recorder's ScreenSource. The first grab of a tick's scan
// copies the whole screen once with BitBlt (SRCCOPY, with CAPTUREBLT when layered windows are
// wanted) into a bitmap kept for the recording; every grab of the scan then takes its rows from
// that copy with GetDIBits, which converts them to the recording's depth (at 4 and 8 bits through
// the colour table of the palette query).
#include <cstdint>
#include <memory>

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
  void BeginScan() override;
  void EndScan() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane
