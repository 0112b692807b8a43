#pragma once

namespace quorvane {

// The recorder's state: Idle (no recording), Recording, or Paused (a recording whose ticks do
// nothing and whose time does not count).
enum class RecorderState { Idle, Recording, Paused };

}  // namespace quorvane
