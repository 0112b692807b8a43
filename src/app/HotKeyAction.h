#pragma once

namespace quorvane {

// What each of the three global hot keys does.
enum class HotKeyAction { Start, Pause, Stop };

constexpr HotKeyAction AllHotKeyActions[] = {HotKeyAction::Start, HotKeyAction::Pause, HotKeyAction::Stop};

}  // namespace quorvane
