#pragma once

namespace quorvane {

// The keys the player acts on, whatever window system delivers them.
enum class PlaybackKey { Space, Left, Right, Home, Escape, Q, S, Other };

}  // namespace quorvane
