#pragma once
// The capture format of a recording, its buffers and the change scanner.
//
// Each tick compares only every 17th row with the reference image, starting at ScanPhase, which
// moves on by 3 (mod 17) so that every row is compared within 17 ticks. A band grows while the
// sampled rows below it differ, and is grabbed as one rectangle with a margin that covers the
// rows between the samples. Where the screen source reports damage, a sampled row that is known
// to equal the reference image is not grabbed again: the frames stay exactly the same.
//
// The recording's picture is a rectangle of the desktop, `Area()` in desktop coordinates: the
// primary screen, every monitor, one monitor, a fixed area or a window's frame (CaptureArea). Its
// size is fixed at the start; a followed window only moves it. The scanner works in picture
// coordinates, row 0 being the picture's top row; ToScreen and ToPicture are the one place where
// the two meet.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "capture/CaptureArea.h"
#include "capture/CaptureFormat.h"
#include "capture/ScreenSource.h"
#include "util/Point.h"
#include "util/Rect.h"

namespace quorvane {

class ScreenCapture {
 public:
  static constexpr int32_t SampleStep = 17;  // rows between samples, and a band's vertical margin

  explicit ScreenCapture(ScreenSource& screen) : screen_(screen) {}

  // The smallest area a recording takes, either way.
  static constexpr int32_t MinimumAreaPx = 16;

  // Opens the screen and fixes the format for a recording of `what` at `bitsPerPixel` (4, 8, 16
  // or 32), replaces the buffers (the reference image, a row, the row marks) with zero-filled ones, builds the bitmap
  // header with its colour table and restarts the scan phase at row 0. Throws std::runtime_error with a message for the
  // user when `what` cannot be recorded: a monitor or window that is not there, an area off the desktop or smaller than
  // MinimumAreaPx a side.
  void Prepare(int32_t bitsPerPixel, bool captureLayeredWindows, const CaptureArea& what = {});

  // For a window's recording, moves the area to the window's frame as it is now; its size stays.
  // False when the window has gone. True at once for every other kind of area.
  bool FollowWindow();

  // One tick's scan: fills `packet` with this tick's RegionBlocks (top to bottom), splices them
  // into the reference image and advances the scan phase. Returns the pointer position sampled at
  // its start, in picture coordinates. Allocates nothing once `packet` has grown to its working
  // size.
  Point Scan(std::vector<uint8_t>& packet);

  // Grabs a band, clamped to the picture in place, into the ReferenceImage and the packet.
  struct Band {
    int32_t Left, Top, Right, Bottom;
  };
  void CaptureBand(Band& band, std::vector<uint8_t>& packet);

  const CaptureFormat& Format() const { return format_; }
  // The recorded rectangle in screen coordinates; its size is the format's Width and Height.
  const Rect& Area() const { return area_; }
  Rect ToScreen(const Rect& picture) const;
  Point ToPicture(Point screen) const;
  int32_t ScanPhase() const { return scanPhase_; }
  const std::vector<uint8_t>& DibHeader() const { return dibHeader_; }
  const std::vector<uint8_t>& ReferenceImage() const { return referenceImage_; }
  const std::vector<uint8_t>& RowBuffer() const { return rowBuffer_; }
  // Bytes a packet may need at most: the whole screen in one band per sampled row pair.
  size_t MaxPacketSize() const;

 private:
  // Grabs `picture` (picture coordinates) into `bits`.
  void Grab(const Rect& picture, uint8_t* bits);

  ScreenSource& screen_;
  CaptureFormat format_;
  CaptureArea what_;
  Rect area_;
  int32_t scanPhase_ = 0;
  std::vector<uint8_t> dibHeader_;
  std::vector<uint8_t> referenceImage_;
  std::vector<uint8_t> rowBuffer_;
  // One byte a row: 0 when the row is known to equal the ReferenceImage (compared equal, and no
  // damage since), so that a source's damage spares its sampled grab and compare.
  std::vector<uint8_t> rowMayDiffer_;
};

}  // namespace quorvane
