#pragma once
// The capture format of a recording, its four buffers and the change scanner.
//
// Each tick compares only every 17th row with the reference image, starting at ScanPhase, which
// moves on by 3 (mod 17) so that every row is compared within 17 ticks. A band grows while the
// sampled rows below it differ, and is grabbed as one rectangle with a margin that covers the
// rows between the samples. Where the screen source reports damage, a sampled row that is known
// to equal the reference image is not grabbed again: the frames stay exactly the same.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "capture/CaptureFormat.h"
#include "capture/ScreenSource.h"

namespace quorvane {

class ScreenCapture {
 public:
  static constexpr int32_t SampleStep = 17;  // rows between samples, and a band's vertical margin

  explicit ScreenCapture(ScreenSource& screen) : screen_(screen) {}

  // Fixes the format for a recording at `bitsPerPixel` (4, 8, 16 or 32), replaces the four buffers
  // with zero-filled ones, builds the bitmap header with its colour table and restarts the scan
  // phase at row 0.
  void Prepare(int32_t bitsPerPixel, bool captureLayeredWindows);

  // One tick's scan: samples the pointer into cursorX/cursorY, fills `packet` with this tick's
  // RegionBlocks (top to bottom), splices them into the reference image and advances the scan
  // phase. Allocates nothing once `packet` has grown to its working size.
  void Scan(std::vector<uint8_t>& packet, int32_t& cursorX, int32_t& cursorY);

  // Grabs a band, clamped to the screen in place, into the ReferenceImage and the packet.
  struct Band {
    int32_t Left, Top, Right, Bottom;
  };
  void CaptureBand(Band& band, std::vector<uint8_t>& packet);

  const CaptureFormat& Format() const { return format_; }
  int32_t ScanPhase() const { return scanPhase_; }
  const std::vector<uint8_t>& DibHeader() const { return dibHeader_; }
  const std::vector<uint8_t>& ReferenceImage() const { return referenceImage_; }
  const std::vector<uint8_t>& RegionBuffer() const { return regionBuffer_; }
  const std::vector<uint8_t>& RowBuffer() const { return rowBuffer_; }
  // Bytes a packet may need at most: the whole screen in one band per sampled row pair.
  size_t MaxPacketSize() const;

 private:
  void Grab(int32_t x, int32_t y, int32_t cx, int32_t lines, uint8_t* bits);

  ScreenSource& screen_;
  CaptureFormat format_;
  int32_t scanPhase_ = 0;
  std::vector<uint8_t> dibHeader_;
  std::vector<uint8_t> regionBuffer_;
  std::vector<uint8_t> referenceImage_;
  std::vector<uint8_t> rowBuffer_;
  // One byte a row: 0 when the row is known to equal the ReferenceImage (compared equal, and no
  // damage since), so that a source's damage spares its sampled grab and compare.
  std::vector<uint8_t> rowMayDiffer_;
};

}  // namespace quorvane
