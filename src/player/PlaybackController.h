#pragma once
// The play position of the player: a clock that runs, pauses, jumps and restarts, driven by the
// keys. Time comes in from outside (milliseconds of any steady clock), so the logic runs in
// tests without a window or a clock.
#include <cstdint>

#include "player/PlaybackKey.h"
#include "player/PlaybackSchedule.h"

namespace quorvane {

class PlaybackController {
 public:
  static constexpr int64_t JumpMs = 5000;

  explicit PlaybackController(const PlaybackSchedule& schedule) : schedule_(schedule) {}

  void Start(int64_t now, int64_t positionMs = 0, bool paused = false);
  // Position in the recording, from 0 to the schedule's TotalMs().
  int64_t PositionMs(int64_t now) const;
  bool Paused() const { return paused_; }
  bool AtEnd(int64_t now) const { return PositionMs(now) >= schedule_.TotalMs(); }
  size_t FrameAt(int64_t now) const { return schedule_.FrameAt(PositionMs(now)); }
  // Bumped on every jump, pause and resume: whoever follows the clock (the sound) resyncs.
  uint64_t Generation() const { return generation_; }
  const PlaybackSchedule& Schedule() const { return schedule_; }

  void TogglePause(int64_t now);
  void Jump(int64_t now, int64_t deltaMs);
  void Restart(int64_t now);

  // Applies a key; returns false when the key asks to quit.
  bool HandleKey(PlaybackKey key, int64_t now);
  // The status line in the title (frame number and state) was asked for with S.
  bool StatusShown() const { return status_; }

 private:
  void SetPosition(int64_t now, int64_t positionMs);

  PlaybackSchedule schedule_;
  int64_t base_ = 0;      // position at baseTime_
  int64_t baseTime_ = 0;  // clock time when the position was base_
  bool paused_ = false;
  bool status_ = false;
  uint64_t generation_ = 0;
};

}  // namespace quorvane
