#pragma once
#include <cstdint>

namespace quorvane {

// Where pixels, the screen size and the pointer position come from: the platform's screen, or a
// scripted fake in tests. Every pixel of a recording enters through GrabRect.
class ScreenSource {
 public:
  virtual ~ScreenSource() = default;

  // Size of the primary screen in pixels. May throw std::runtime_error with a clear message when
  // the screen cannot be recorded at all (an unsupported visual, a lost display).
  virtual void ScreenSize(int32_t& width, int32_t& height) = 0;

  // The palette query: fills the colour table of a 4- or 8-bit recording, (1 << bits) entries of
  // blue, green, red and a zero byte. Every later grab at that depth refers to this same table.
  virtual void QueryPalette(int32_t bitsPerPixel, uint8_t* colourTable) = 0;

  // Copies the rectangle whose top-left pixel is (x, y), cx pixels wide and `lines` rows high,
  // into `bits` as top-down rows of RowStride(cx * bitsPerPixel) bytes, back to back:
  //  32 bits: blue, green, red, zero;  16 bits: RGB555 little-endian, bit 15 clear;
  //  8 and 4 bits: colour-table indices (4 bits: left pixel in the high nibble).
  // Pad bits are zero; the same content gives the same bytes; a narrower grab whose left edge is
  // a multiple of 32 / bitsPerPixel gives the matching slice of a full-width grab.
  // May throw std::runtime_error when the screen is lost; a recording then stops cleanly.
  // `captureLayeredWindows`: translucent windows are blended in where the platform keeps them
  // apart from the screen's picture.
  virtual void GrabRect(int32_t x, int32_t y, int32_t cx, int32_t lines, int32_t bitsPerPixel, uint8_t* bits,
                        bool captureLayeredWindows) = 0;

  // The pointer position relative to the primary screen's top-left corner, not clamped.
  virtual void PointerPosition(int32_t& x, int32_t& y) = 0;

  // Bracket one tick's scan (the screen device context is held only for that long). A source may
  // take one snapshot of the screen here and serve the scan's grabs from it.
  virtual void BeginScan() {}
  virtual void EndScan() {}

  // Asked once per scan, right after BeginScan: which rows may differ from the previous scan's
  // snapshot. A source that knows (a screen cast's damage) sets marks[y] to 1 for each such row
  // (`marks` holds `height` bytes, one a row; the others are left alone) and returns true. False:
  // it cannot tell, and every sampled row is compared.
  virtual bool MarkChangedRows(uint8_t* /*marks*/, int32_t /*height*/) { return false; }
};

}  // namespace quorvane
