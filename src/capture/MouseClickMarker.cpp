/*
 * Reduces the hook's events to a code for the last left or right press, and refers to the
 * installed hook without owning it.
 */
#include "capture/MouseClickMarker.h"

namespace quorvane {

void MouseClickMarker::MouseHookProc(int32_t code, uint32_t message) {
  if (code < 0) return;  // not ours to look at; the event goes on regardless
  if (message == WM_LBUTTONDOWN) ClickCode = 1;
  else if (message == WM_RBUTTONDOWN) ClickCode = 2;
}

void MouseClickMarker::InstallHook(MouseHook* hook) {
  if (installed_ != nullptr || hook == nullptr) return;
  // The procedure captures `this`, so the marker must stay at its address until the hook is
  // removed.
  if (hook->Install([this](int32_t code, uint32_t message) { MouseHookProc(code, message); }))
    installed_ = hook;
}

void MouseClickMarker::RemoveHook() {
  if (installed_ != nullptr && installed_->Uninstall()) installed_ = nullptr;
}

}  // namespace quorvane
