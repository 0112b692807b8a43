#pragma once

namespace quorvane {

// Derived from the recorder's two flags: Idle (not recording), Recording, Paused.
enum class RecorderState { Idle, Recording, Paused };

}  // namespace quorvane
