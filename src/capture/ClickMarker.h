#pragma once
#include <cstdint>

#include "capture/ClickSource.h"

namespace quorvane {

// The click mark of the frame being built: which button went down last since the previous frame
// record, and the watcher that reports the presses.
class ClickMarker {
 public:
  // 0 no press, 1 left, 2 right since the last written frame; the latest press wins.
  uint8_t Code() const { return code_; }
  void Clear() { code_ = 0; }
  // A left press marks 1, a right press 2; other buttons leave the mark alone.
  void OnPress(MouseButton button);
  // Starts watching `source` unless a watch runs already; a refusal leaves none.
  void StartWatching(ClickSource* source);
  // Ends the watch; it is forgotten only when the source confirms the stop.
  void StopWatching();
  bool Watching() const { return watched_ != nullptr; }

 private:
  uint8_t code_ = 0;
  ClickSource* watched_ = nullptr;
};

}  // namespace quorvane
