#pragma once
#include <cstdint>
#include <functional>

namespace quorvane {

// Mouse messages a hook procedure sees, by their platform numbers.
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;

// A system-wide watcher of mouse events (the low-level mouse hook). It only observes: an event
// is never grabbed or swallowed. Events reach the procedure on the thread that runs the scan.
class MouseHook {
 public:
  using HookProc = std::function<void(int32_t code, uint32_t message)>;
  virtual ~MouseHook() = default;
  // Starts calling `proc` for every mouse event; false when the platform refuses.
  virtual bool Install(HookProc proc) = 0;
  // Stops the calls; false when no hook was installed.
  virtual bool Uninstall() = 0;
};

}  // namespace quorvane
