#pragma once
// The screen of an X server as the recorder's ScreenSource: a rectangle of the root window (the
// primary output's unless a recording chooses another), grabbed through MIT-SHM (or plain GetImage where shared memory
// is not available) and converted to the bitmap rows of the recording's depth.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "capture/ScreenSource.h"

namespace quorvane {

class ScreenGrabberX11 final : public ScreenSource {
 public:
  // How a scan's grabs reach the server: RowGrabs asks for each sampled row and each band as it
  // is needed; TickSnapshot fetches the whole screen once in BeginScan and serves the scan's grabs
  // from that copy. TickSnapshot is the default: it is the cheaper (see the .cpp for the figures).
  enum class GrabMode { RowGrabs, TickSnapshot };

  // `displayName` null means $DISPLAY. Throws std::runtime_error when it cannot be opened.
  explicit ScreenGrabberX11(const char* displayName = nullptr, GrabMode mode = GrabMode::TickSnapshot);
  ~ScreenGrabberX11() override;
  ScreenGrabberX11(const ScreenGrabberX11&) = delete;
  ScreenGrabberX11& operator=(const ScreenGrabberX11&) = delete;

  // Finds the primary output, sets up the shared memory for its grabs and, for TickSnapshot,
  // turns on damage reports. Throws std::runtime_error for a screen that is not TrueColor of
  // depth 16, 24 or 32.
  Rect Open() override;
  void QueryPalette(int32_t bitsPerPixel, uint8_t* colourTable) override;
  void GrabRect(const Rect& area, int32_t bitsPerPixel, uint8_t* bits, bool captureLayeredWindows) override;
  Point PointerPosition() override;
  // RandR's monitors (XRRGetMonitors): active outputs and those defined with `xrandr
  // --setmonitor`, named by their atoms, numbered from 1 in the server's order.
  std::vector<Monitor> Monitors() override;
  // The rectangle on the root of the window's top-level frame (the child of the root it lies
  // in, which is the window manager's frame where there is one), its border included.
  std::optional<Rect> WindowFrame(uint64_t window) override;
  // Scans snapshot and watch `area` only; the shared segment is sized to it.
  void SetRecordedArea(const Rect& area) override;
  void BeginScan() override;
  void EndScan() override;
  // True, marking nothing, when no drawing was reported since the kept snapshot: the scan is then
  // served from it, with nothing fetched. False (every sampled row compared) otherwise.
  bool MarkChangedRows(uint8_t* marks, const Rect& area) override;

  bool UsesSharedMemory() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane
