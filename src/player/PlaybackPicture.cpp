/*
 * Keeps a canvas of the recording's screen in step with the play position and converts what
 * changed into the window's pixels. Advance applies frames in order up to the one due, tells the
 * pointer overlay about each, then converts either the changed blocks or, after a rebuild, the
 * whole picture.
 */
#include "player/PlaybackPicture.h"

#include <algorithm>
#include <cstdio>

#include "format/RecordingFormatError.h"
#include "util/ReadoutText.h"

namespace quorvane {

PlaybackPicture::PlaybackPicture(const RecordingReader& reader, const PlaybackSchedule& schedule,
                                 PointerOverlay& overlay, uint32_t* pixels, int32_t pitch)
    : reader_(reader),
      schedule_(schedule),
      overlay_(overlay),
      pixels_(pixels),
      pitch_(pitch),
      converter_(reader.BitsPerPixel(), reader.ColourTable()),
      canvas_(reader.NewCanvas()),
      playable_(reader.Frames().size()) {}

void PlaybackPicture::Advance(int64_t positionMs) {
  changed_.clear();
  wholeChanged_ = false;
  if (playable_ == 0) return;
  const size_t target = std::min(schedule_.FrameAt(positionMs), playable_ - 1);
  // applied_ is a count, so frame applied_ - 1 is on the canvas. With 8 applied, target 7 needs
  // nothing, while target 6 clears the canvas and paints frames 0 to 6 again.
  if (applied_ > target + 1) {
    canvas_.Clear();
    applied_ = 0;
    overlay_.Reset();
    rebuild_ = true;
  }
  while (applied_ <= target) {
    try {
      // A rebuild converts everything afterwards, so it collects no blocks.
      reader_.ApplyFrame(applied_, canvas_, rebuild_ ? nullptr : &changed_);
    } catch (const RecordingFormatError& e) {
      damage_ = e.what();
      std::fprintf(stderr, "quorvane-play: %s: %s; playing up to the frame before\n", reader_.Path().c_str(),
                   damage_.c_str());
      // Later calls clamp their target below this frame, so it is not tried again. If frame 0
      // fails, they return early with nothing changed.
      playable_ = applied_;
      break;
    }
    overlay_.FrameShown(reader_.Frames()[applied_], schedule_.FrameTimeMs(applied_));
    ++applied_;
  }
  if (rebuild_) {
    Convert(0, 0, canvas_.Width(), canvas_.Height());
    changed_.clear();
    rebuild_ = false;
    wholeChanged_ = true;
    return;
  }
  for (const RegionBlock& b : changed_) Convert(b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top);
}

const RecordingFrame* PlaybackPicture::FrameOnScreen() const {
  return applied_ > 0 ? &reader_.Frames()[applied_ - 1] : nullptr;
}

std::string PlaybackPicture::Title(const std::string& name, int64_t positionMs,
                                   const PlaybackController& controller) const {
  std::string title = "Quorvane - " + name + " - " + DurationText(static_cast<int32_t>(positionMs)) + " / " +
                      DurationText(static_cast<int32_t>(schedule_.TotalMs()));
  if (controller.Paused()) title += " - paused";
  if (controller.StatusShown())
    title += " - frame " + std::to_string(applied_) + "/" + std::to_string(reader_.Frames().size());
  // The index of the failed frame equals the number of good ones before it: failing at index 12
  // reads "after frame 12".
  if (!damage_.empty()) title += " - damaged after frame " + std::to_string(playable_);
  return title;
}

void PlaybackPicture::Convert(int32_t x, int32_t y, int32_t width, int32_t height) {
  converter_.Convert(canvas_, x, y, width, height, pixels_ + static_cast<size_t>(y) * static_cast<size_t>(pitch_) + x,
                     pitch_);
}

}  // namespace quorvane
