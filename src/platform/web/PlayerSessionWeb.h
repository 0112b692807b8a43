#pragma once
// One recording opened in the web player: the desktop player's reader, schedule, sound timeline
// and pointer marks, with the picture kept as RGBA bytes a canvas's ImageData takes as they are.
// A seek starts from the nearest kept screen (PictureSnapshotsWeb), which an index pass fills a
// piece at a time while the page is idle.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "format/FrameCanvas.h"
#include "format/RecordingReader.h"
#include "platform/web/PictureSnapshotsWeb.h"
#include "player/AudioTimeline.h"
#include "player/PlaybackSchedule.h"
#include "player/PointerOverlay.h"
#include "player/RgbConverter.h"

namespace quorvane {

class PlayerSessionWeb {
 public:
  // The snapshots' share of memory: an hour at 1920x1080 stays within it.
  static constexpr size_t SnapshotBudgetBytes = size_t{96} << 20;

  // Reads the recording at `path` whatever its head: a Linux or Windows player stub, or none.
  // Throws RecordingFormatError with the reader's reason.
  explicit PlayerSessionWeb(const std::string& path, size_t snapshotBudgetBytes = SnapshotBudgetBytes);

  const RecordingReader& Reader() const { return reader_; }
  const PlaybackSchedule& Schedule() const { return schedule_; }
  const AudioTimeline& Audio() const { return audio_; }
  // Frames that play: all whole frames, less those from a damaged packet on.
  size_t PlayableFrames() const { return playable_; }
  // Why playing stops early (a cut, a damaged record or packet), or empty.
  const std::string& Problem() const { return problem_; }

  // Brings the picture to the frame due at `positionMs` and draws the marks for that moment.
  // Returns the bounding box of what changed in `dirty` (x, y, w, h; w = 0: nothing).
  void ShowAt(int64_t positionMs, int32_t dirty[4]);
  int64_t FrameShown() const { return static_cast<int64_t>(applied_) - 1; }
  const uint8_t* Rgba() const { return reinterpret_cast<const uint8_t*>(rgba_.data()); }

  // Indexes on for about `packetBytes` of inflated packets; returns false once done.
  bool IndexStep(int64_t packetBytes);
  const PictureSnapshotsWeb& Snapshots() const { return snapshots_; }

 private:
  // The frame index to reach `target` from: replays nothing already on the canvas.
  void SeekCanvas(size_t target);
  void ApplyNext(std::vector<RegionBlock>* changed);
  void Damaged(size_t frame, const std::string& why);
  void CopyOut(int32_t x, int32_t y, int32_t w, int32_t h);

  RecordingReader reader_;
  PlaybackSchedule schedule_;
  AudioTimeline audio_;
  PointerOverlay overlay_;
  const RgbConverter converter_;
  size_t playable_;
  std::string problem_;

  FrameCanvas canvas_;  // the screen after frames 0 .. applied_-1
  size_t applied_ = 0;
  std::vector<uint32_t> clean_;   // canvas_ as 0x00RRGGBB
  std::vector<uint32_t> marked_;  // clean_ with the pointer marks
  std::vector<uint32_t> rgba_;    // marked_ as RGBA bytes
  std::vector<RegionBlock> changed_;
  std::vector<RegionBlock> lastMarks_;
  bool rebuilt_ = true;
  std::vector<uint8_t> packet_;

  PictureSnapshotsWeb snapshots_;
  FrameCanvas indexCanvas_;
  size_t indexed_ = 0;
};

}  // namespace quorvane
