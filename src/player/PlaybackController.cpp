/*
 * Works out the play position on demand from a base position and the clock time it was set at, so
 * nothing has to tick. Starting, pausing, jumping and restarting all go through SetPosition, which
 * moves that base and bumps the generation.
 */
#include "player/PlaybackController.h"

#include <algorithm>

namespace quorvane {

void PlaybackController::Start(int64_t now, int64_t positionMs, bool paused) {
  paused_ = paused;
  SetPosition(now, positionMs);
}

void PlaybackController::SetPosition(int64_t now, int64_t positionMs) {
  base_ = std::clamp<int64_t>(positionMs, 0, schedule_.TotalMs());
  baseTime_ = now;
  ++generation_;
}

int64_t PlaybackController::PositionMs(int64_t now) const {
  if (paused_) return base_;
  // A clock reading before baseTime_ counts as no time passed, and the position stops at the end.
  return std::min(base_ + std::max<int64_t>(now - baseTime_, 0), schedule_.TotalMs());
}

void PlaybackController::TogglePause(int64_t now) {
  // Must be read before paused_ flips: once paused, PositionMs returns base_ and the time played
  // since would be lost.
  const int64_t at = PositionMs(now);
  paused_ = !paused_;
  // Space at the end plays the recording again.
  SetPosition(now, !paused_ && at >= schedule_.TotalMs() ? 0 : at);
}

void PlaybackController::Jump(int64_t now, int64_t deltaMs) { SetPosition(now, PositionMs(now) + deltaMs); }

void PlaybackController::Restart(int64_t now) { SetPosition(now, 0); }

bool PlaybackController::HandleKey(PlaybackKey key, int64_t now) {
  switch (key) {
    case PlaybackKey::Space: TogglePause(now); break;
    case PlaybackKey::Left: Jump(now, -JumpMs); break;
    case PlaybackKey::Right: Jump(now, JumpMs); break;
    case PlaybackKey::Home: Restart(now); break;
    case PlaybackKey::S: status_ = !status_; break;
    case PlaybackKey::Escape:
    case PlaybackKey::Q: return false;
    case PlaybackKey::Other: break;
  }
  return true;
}

}  // namespace quorvane
