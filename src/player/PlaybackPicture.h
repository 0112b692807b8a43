#pragma once
// The picture a player window shows: the recording's screen rebuilt up to the frame a playback
// position is due, in 0x00RRGGBB words the window owns, with the pointer marks' state beside it.
// Going back in time rebuilds from the first frame, since frames hold only what changed. A frame
// that cannot be read ends playback at the one before it; the window says so in its title.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "format/FrameCanvas.h"
#include "format/RecordingReader.h"
#include "format/RegionBlock.h"
#include "player/PlaybackController.h"
#include "player/PointerOverlay.h"
#include "player/RgbConverter.h"

namespace quorvane {

class PlaybackPicture {
 public:
  // `pixels` holds the screen's width × height words, `pitch` words a row.
  PlaybackPicture(const RecordingReader& reader, const PlaybackSchedule& schedule, PointerOverlay& overlay,
                  uint32_t* pixels, int32_t pitch);

  // Brings the picture to the frame due at `positionMs`. Afterwards WholePictureChanged() or
  // ChangedRegions() say what was converted again.
  void Advance(int64_t positionMs);
  bool WholePictureChanged() const { return wholeChanged_; }
  const std::vector<RegionBlock>& ChangedRegions() const { return changed_; }

  size_t FramesApplied() const { return applied_; }
  size_t PlayableFrames() const { return playable_; }  // all but those from a damaged one on
  // The frame whose pointer is shown (nullptr before the first).
  const RecordingFrame* FrameOnScreen() const;

  // "Quorvane - name - 00:00:01 / 00:00:05", with the pause, the frame counter and the damage.
  std::string Title(const std::string& name, int64_t positionMs, const PlaybackController& controller) const;

 private:
  void Convert(int32_t x, int32_t y, int32_t width, int32_t height);

  const RecordingReader& reader_;
  const PlaybackSchedule& schedule_;
  PointerOverlay& overlay_;
  uint32_t* pixels_;
  int32_t pitch_;
  const RgbConverter converter_;
  FrameCanvas canvas_;
  std::vector<RegionBlock> changed_;
  size_t applied_ = 0;  // frames painted onto the canvas
  size_t playable_;     // lowered to the first frame that fails
  std::string damage_;
  bool rebuild_ = true;  // every row needs converting again
  bool wholeChanged_ = false;
};

}  // namespace quorvane
