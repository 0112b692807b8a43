#pragma once
// The screen as a PipeWire video stream (from the screen cast portal): a monitor or a window, its
// picture being the desktop, at 0,0. PipeWire's own thread keeps the latest frame, copying from
// each buffer only what its damage says changed; each tick's scan takes one snapshot of it, so a
// scan never sees two frames, copying only the recorded area's changed rows, and nothing at all
// while the screen is still. A recording keeps the size of the stream at its start: a cast
// window that is resized is recorded over the overlap, black elsewhere. The pointer comes from the stream's cursor
// metadata when the portal sends it; else the compositor draws it into the picture and each frame carries the last
// position known (none at all: a position outside the picture, see PointerTracker). A stream that ends or fails makes
// the next grab throw, which stops the recording and completes its file.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "capture/DamageTracker.h"
#include "capture/PixelRowConverter.h"
#include "capture/PointerTracker.h"
#include "capture/ScreenSource.h"

namespace quorvane {

class PipeWireScreen final : public ScreenSource {
 public:
  // Connects to the remote `pipewireFd` (taken over) and to the stream node `nodeId`.
  PipeWireScreen(int pipewireFd, uint32_t nodeId);
  ~PipeWireScreen() override;
  PipeWireScreen(const PipeWireScreen&) = delete;
  PipeWireScreen& operator=(const PipeWireScreen&) = delete;

  // Waits up to `limitMs` for the first frame; false when none came.
  bool WaitForFirstFrame(int32_t limitMs);
  bool PointerFromMetadata() const;

  Rect Open() override;
  void QueryPalette(int32_t bitsPerPixel, uint8_t* colourTable) override;
  void GrabRect(const Rect& area, int32_t bitsPerPixel, uint8_t* bits, bool captureLayeredWindows) override;
  Point PointerPosition() override;
  void BeginScan() override;
  bool MarkChangedRows(uint8_t* marks, const Rect& area) override;
  void SetRecordedArea(const Rect& area) override;
  // The one stream, as a monitor at 0,0.
  std::vector<Monitor> Monitors() override;
  // The pictures that came so far, and the bytes of pixels copied: out of the stream's buffers (on
  // PipeWire's thread) and into the scans' snapshots.
  struct CopiedBytes {
    uint64_t Pictures = 0, FromStream = 0, IntoSnapshots = 0;
  };
  CopiedBytes BytesCopied() const;
  // True once a frame carried damage (SPA_META_VideoDamage): the scans then compare only the
  // rows that may have changed.
  bool DamageSeen() const;

  struct Stream;  // PipeWire's side, shared with its thread

 private:
  std::unique_ptr<Stream> stream_;
  // The scan's snapshot: 4 bytes a pixel in the stream's format.
  std::vector<uint8_t> snapshot_;
  // Rows that changed with the snapshot, known only when every frame since the last one carried
  // damage.
  std::vector<uint8_t> snapshotDamage_;
  bool damageKnown_ = false;
  int32_t width_ = 0, height_ = 0;  // the recording's picture, fixed at Open
  Rect recordedArea_;
  Size snapshotSource_;  // the stream's size when the snapshot was last brought up to date
  bool copyAll_ = true;  // the next snapshot copies the whole recorded area
  uint64_t bytesCopied_ = 0;
  SourcePixelFormat format_;
  std::unique_ptr<PixelRowConverter> converter_;
  int32_t converterBits_ = 0;
};

}  // namespace quorvane
