#include "capture/ScreenCapture.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "capture/CaptureAreaResolver.h"
#include "capture/ScanGuard.h"
#include "format/BitmapInfoHeader.h"
#include "format/RegionBlock.h"
#include "util/RowStride.h"

namespace quorvane {

namespace {

// Copying avoids reading a byte buffer through a uint32_t pointer, which C++ does not allow. Words
// are only compared for equality, so byte order plays no part.
inline uint32_t WordAt(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
}  // namespace

void ScreenCapture::Prepare(int32_t bitsPerPixel, bool captureLayeredWindows, const CaptureArea& what) {
  if (bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 32)
    throw std::invalid_argument("Unsupported colour depth " + std::to_string(bitsPerPixel) + " bits");
  const Rect primary = screen_.Open();
  const Rect area = CaptureAreaResolver::Resolve(what, primary, screen_);
  const int32_t width = area.Width, height = area.Height;
  // A screen the 32-bit image fields cannot describe is refused rather than overflowing them.
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * 32 > std::numeric_limits<int32_t>::max() ||
      static_cast<int64_t>(RowStride(width * 32)) * height > std::numeric_limits<int32_t>::max())
    throw std::runtime_error("The screen size " + std::to_string(width) + "x" + std::to_string(height) +
                             " cannot be recorded");

  CaptureFormat f;
  f.Width = width;
  f.Height = height;
  f.BitsPerPixel = bitsPerPixel;
  f.PixelsPerWord = 32 / bitsPerPixel;
  f.Stride = RowStride(width * bitsPerPixel);
  f.ImageSize = f.Stride * height;
  f.HeaderSize = bitsPerPixel <= 8 ? BitmapInfoHeader::Size + 4 * (1 << bitsPerPixel) : BitmapInfoHeader::Size;
  f.CaptureLayeredWindows = captureLayeredWindows;
  format_ = f;
  what_ = what;
  area_ = area;
  scanPhase_ = 0;
  screen_.SetRecordedArea(area_);

  // Free the previous recording's buffers before allocating the new ones.
  dibHeader_ = {};
  referenceImage_ = {};
  rowBuffer_ = {};
  rowMayDiffer_ = {};
  dibHeader_.assign(static_cast<size_t>(f.HeaderSize), 0);
  referenceImage_.assign(static_cast<size_t>(f.ImageSize), 0);
  rowBuffer_.assign(static_cast<size_t>(f.Stride), 0);
  rowMayDiffer_.assign(static_cast<size_t>(height), 1);

  uint8_t* h = dibHeader_.data();
  BitmapInfoHeader bitmap;
  bitmap.biWidth = f.Width;
  bitmap.biHeight = -f.Height;
  bitmap.biBitCount = static_cast<uint16_t>(bitsPerPixel);
  bitmap.Encode(h);

  if (bitsPerPixel <= 8) screen_.QueryPalette(bitsPerPixel, h + BitmapInfoHeader::Size);
}

size_t ScreenCapture::MaxPacketSize() const {
  // Bands of one scan never share rows, so their pixels together fit in ImageSize. A scan samples
  // at most Height / SampleStep + 1 rows and each band needs a changed one, so the heads fit too.
  const size_t bands = static_cast<size_t>(format_.Height) / SampleStep + 2;
  return static_cast<size_t>(format_.ImageSize) + bands * RegionBlock::HeadSize;
}

bool ScreenCapture::FollowWindow() {
  if (what_.What != CaptureArea::Kind::Window) return true;
  const std::optional<Rect> frame = screen_.WindowFrame(what_.Window);
  if (!frame) return false;
  if (frame->Origin() != area_.Origin()) {
    area_ = Rect::At(frame->Origin(), area_.Extent());
    screen_.SetRecordedArea(area_);
    // What was known to equal the reference was so at the old place.
    std::fill(rowMayDiffer_.begin(), rowMayDiffer_.end(), 1);
  }
  return true;
}

Rect ScreenCapture::ToScreen(const Rect& picture) const {
  return Rect{area_.Left + picture.Left, area_.Top + picture.Top, picture.Width, picture.Height};
}

Point ScreenCapture::ToPicture(Point screen) const { return Point{screen.X - area_.Left, screen.Y - area_.Top}; }

void ScreenCapture::Grab(const Rect& picture, uint8_t* bits) {
  screen_.GrabRect(ToScreen(picture), format_.BitsPerPixel, bits, format_.CaptureLayeredWindows);
}

Point ScreenCapture::Scan(std::vector<uint8_t>& packet) {
  packet.clear();
  Point pointer;
  {
    ScanGuard scan(screen_);
    pointer = ToPicture(screen_.PointerPosition());

    const int32_t width = format_.Width;
    const int32_t height = format_.Height;
    const int32_t ppw = format_.PixelsPerWord;
    const size_t stride = static_cast<size_t>(format_.Stride);
    uint8_t* row = rowBuffer_.data();
    uint8_t* mayDiffer = rowMayDiffer_.data();
    // Without usable damage information all rows count as possibly changed. Scan itself clears a
    // flag only after a compare, so a marked row that is not sampled this time keeps its mark.
    if (!screen_.MarkChangedRows(mayDiffer, area_)) std::fill(rowMayDiffer_.begin(), rowMayDiffer_.end(), 1);

    int32_t y = scanPhase_;
    while (y < height) {
      // An empty band: Left and Top start at their upper limits, Right and Bottom at 0, so the
      // first changed row replaces all four.
      Band band{width, height, 0, 0};
      for (;;) {
        int32_t rowLeft = width;
        int32_t rowRight = 0;
        const uint8_t* ref = referenceImage_.data() + static_cast<size_t>(y) * stride;
        // A row known to equal the reference would compare equal: it is not grabbed.
        if (mayDiffer[y]) {
          Grab(Rect{0, y, width, 1}, row);
          // Most sampled rows are unchanged: one block compare settles them.
          if (std::memcmp(row, ref, stride) == 0) {
            mayDiffer[y] = 0;  // until the source reports damage there
          } else {
            int32_t x = 0;
            while (x < width) {
              // Byte offset of the 32-bit word that holds column x: at 4 bits a word has 8 pixels,
              // so x = 16 lies at byte 8.
              const size_t at = static_cast<size_t>(x / ppw) * 4;
              if (WordAt(row + at) == WordAt(ref + at)) {
                x += ppw;
              } else {
                // At 8 bits (4 pixels a word), a first difference at x = 20 gives the left edge 16
                // and the right edge 36, and comparing resumes at 36. Later differences move only
                // the right edge. A difference at x = 0 gives a negative left edge, which
                // CaptureBand clamps.
                if (rowLeft == width) rowLeft = x - ppw;  // one word of margin on the left
                rowRight = x + 4 * ppw;                   // up to the end of the third word after
                x += 4 * ppw;                             // those three are taken in unseen
              }
            }
          }
        }
        // An unchanged row, or one not grabbed, ends the band.
        if (rowRight == 0) break;
        // A change may begin or end between two samples, so the band reaches one step beyond its
        // changed samples both ways: changed samples at y and y + SampleStep give the rows from y
        // - SampleStep up to, not including, y + 2 * SampleStep.
        if (band.Top == height) band.Top = y - SampleStep;
        if (rowLeft < band.Left) band.Left = rowLeft;
        if (rowRight > band.Right) band.Right = rowRight;
        band.Bottom = y + SampleStep;
        y += SampleStep;
        if (y >= height) break;
      }
      if (band.Bottom > 0) CaptureBand(band, packet);
      // Steps over the unchanged row that ended the band. The next band can start at that row at
      // the earliest, so bands may touch but not overlap.
      y += SampleStep;
    }
  }
  // The next scan starts 3 rows further, modulo SampleStep, so a change that fell between the
  // samples can be met later. All offsets get their turn only while SampleStep is not a multiple
  // of 3.
  scanPhase_ = (scanPhase_ + 3) % SampleStep;
  return pointer;
}

void ScreenCapture::CaptureBand(Band& band, std::vector<uint8_t>& packet) {
  if (band.Left < 0) band.Left = 0;
  if (band.Top < 0) band.Top = 0;
  if (band.Right > format_.Width) band.Right = format_.Width;
  if (band.Bottom > format_.Height) band.Bottom = format_.Height;

  const Rect region = Rect::FromEdges(band.Left, band.Top, band.Right, band.Bottom);
  const int32_t h = region.Height;
  const size_t regionStride = static_cast<size_t>(RowStride(region.Width * format_.BitsPerPixel));

  // The band is grabbed straight into its place in the packet, behind its block head: one copy
  // fewer of what may be the whole screen.
  const size_t at = packet.size();
  packet.resize(at + RegionBlock::HeadSize + static_cast<size_t>(h) * regionStride);
  RegionBlock{band.Left, band.Top, band.Right, band.Bottom}.Encode(packet.data() + at);
  uint8_t* const pixels = packet.data() + at + RegionBlock::HeadSize;
  Grab(region, pixels);

  // Left is a multiple of PixelsPerWord, so this is the exact byte offset of its column.
  const size_t column = static_cast<size_t>(RowStride(band.Left * format_.BitsPerPixel));
  const size_t stride = static_cast<size_t>(format_.Stride);
  for (int32_t r = 0; r < h; ++r)
    std::memcpy(referenceImage_.data() + (static_cast<size_t>(band.Top) + r) * stride + column,
                pixels + static_cast<size_t>(r) * regionStride, regionStride);
}

}  // namespace quorvane
