#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "capture/Monitor.h"
#include "util/Point.h"
#include "util/Rect.h"
#include "util/Size.h"

namespace quorvane {

// Where pixels, the screen size and the pointer position come from: the platform's screen, or a
// scripted fake in tests. Every pixel of a recording enters through GrabRect. Positions are desktop
// coordinates, the platform's own: the X11 root window's, Windows' virtual screen (the primary
// monitor's corner at 0,0, others possibly negative), a screen cast's picture.
class ScreenSource {
 public:
  virtual ~ScreenSource() = default;

  // Makes the screen ready for a recording and returns the primary screen's rectangle in desktop
  // coordinates; run at every recording start. Where the platform needs it, this sets up what the grabs use: a screen
  // cast session (its dialog may appear), shared memory, damage reports. May throw
  // std::runtime_error with a clear message when the screen cannot be recorded at all (an
  // unsupported visual, a lost display, a refused screen cast).
  virtual Rect Open() = 0;

  // The palette query: fills the colour table of a 4- or 8-bit recording, (1 << bits) entries of
  // blue, green, red and a zero byte. Every later grab at that depth refers to this same table.
  virtual void QueryPalette(int32_t bitsPerPixel, uint8_t* colourTable) = 0;

  // Copies the screen rectangle `area` into `bits` as area.Height top-down rows of
  // RowStride(area.Width * bitsPerPixel) bytes, back to back:
  //  32 bits: blue, green, red, zero;  16 bits: RGB555 little-endian, bit 15 clear;
  //  8 and 4 bits: colour-table indices (4 bits: left pixel in the high nibble).
  // Pixels of `area` that lie off every monitor are black (at 4 and 8 bits, the colour table's
  // black). Pad bits are zero; the same content gives the same bytes; a narrower grab whose left edge is
  // a multiple of 32 / bitsPerPixel gives the matching slice of a full-width grab.
  // May throw std::runtime_error when the screen is lost; a recording then stops cleanly.
  // `captureLayeredWindows`: translucent windows are blended in where the platform keeps them
  // apart from the screen's picture.
  virtual void GrabRect(const Rect& area, int32_t bitsPerPixel, uint8_t* bits, bool captureLayeredWindows) = 0;

  // The pointer position in desktop coordinates, not clamped.
  virtual Point PointerPosition() = 0;

  // The desktop's monitors, after Open. Empty: the source knows only the rectangle Open returned.
  virtual std::vector<Monitor> Monitors() { return {}; }

  // The outer frame of a top-level window in desktop coordinates, as it is now (X11: the window
  // manager's frame on the root; Windows: DWM's extended frame bounds). Nothing when the window
  // no longer exists, or when this source cannot follow windows.
  virtual std::optional<Rect> WindowFrame(uint64_t /*window*/) { return std::nullopt; }

  // The rectangle the coming scans grab from, after Open and whenever a followed window has
  // moved. A source that snapshots the screen in BeginScan snapshots this rectangle only, so that
  // a small area costs what a small screen costs.
  virtual void SetRecordedArea(const Rect& /*area*/) {}

  // Bracket one tick's scan: the platform's hold on the screen lasts only that long. A source may
  // take one snapshot of the screen here and serve the scan's grabs from it.
  virtual void BeginScan() {}
  virtual void EndScan() {}

  // Asked once per scan, right after BeginScan: which rows of the screen rectangle `area` may
  // differ from the previous scan's snapshot. A source that knows (a screen cast's damage) sets
  // marks[r] to 1 for each such row area.Top + r (`marks` holds area.Height bytes, one a row; the
  // others are left alone) and returns true. False: it cannot tell, and every sampled row is
  // compared.
  virtual bool MarkChangedRows(uint8_t* /*marks*/, const Rect& /*area*/) { return false; }

  // Grabs since Open that the platform refused without losing the screen (a secure desktop, a
  // display being switched): their pixels are the picture before them. A source whose grabs
  // never fail that way, or throw instead, has none.
  virtual int64_t FailedGrabs() const { return 0; }
};

}  // namespace quorvane
