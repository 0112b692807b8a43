#pragma once
#include <cstdint>

#include "capture/MouseHook.h"

namespace quorvane {

// The click state of the frame being built: which button went down last since the previous
// frame record, and the system-wide hook that notes the presses.
class MouseClickMarker {
 public:
  // 0 no press, 1 left, 2 right since the last emitted frame; the latest press wins.
  uint8_t ClickCode = 0;

  // The hook procedure: a left press sets 1, a right press 2, every other event leaves it alone.
  void MouseHookProc(int32_t code, uint32_t message);

  // Installs the hook on `hook` unless one is installed already; a refusal leaves no hook.
  void InstallHook(MouseHook* hook);
  // Removes the installed hook; the handle is cleared only when the removal succeeds.
  void RemoveHook();
  bool HookInstalled() const { return installed_ != nullptr; }

 private:
  MouseHook* installed_ = nullptr;  // MouseHook: the installed hook, or none
};

}  // namespace quorvane
