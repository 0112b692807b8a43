/*
 * Keeps the latest left or right press as a one-byte code until it is cleared, and holds a source
 * only once its Start has succeeded.
 */
#include "capture/ClickMarker.h"

namespace quorvane {

void ClickMarker::OnPress(MouseButton button) {
  if (button == MouseButton::Left)
    code_ = 1;
  else if (button == MouseButton::Right)
    code_ = 2;
}

void ClickMarker::StartWatching(ClickSource* source) {
  if (watched_ != nullptr || source == nullptr) return;
  if (source->Start([this](MouseButton button) { OnPress(button); })) watched_ = source;
}

void ClickMarker::StopWatching() {
  // A refused stop keeps the pointer, so a later call can try again.
  if (watched_ != nullptr && watched_->Stop()) watched_ = nullptr;
}

}  // namespace quorvane
