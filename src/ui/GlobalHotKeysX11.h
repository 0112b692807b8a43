#pragma once
// System-wide hotkeys on X11: each registration grabs its key on the root window, on a
// connection of its own, once for every combination of Caps Lock, Num Lock and Scroll Lock so
// the lock keys do not matter. A key that another client has grabbed already (BadAccess) is
// refused and never fires; the other registrations are unaffected. ProcessPendingEvents() calls
// the handler with the id, on the event loop's thread.
#include <cstdint>
#include <memory>

#include "capture/EventSourceX11.h"
#include "ui/HotKeyService.h"

namespace quorvane {

class GlobalHotKeysX11 final : public HotKeyService, public EventSourceX11 {
 public:
  // `displayName` null means $DISPLAY. Throws std::runtime_error when it cannot be opened.
  explicit GlobalHotKeysX11(const char* displayName = nullptr);
  ~GlobalHotKeysX11() override;  // lets every grab go
  GlobalHotKeysX11(const GlobalHotKeysX11&) = delete;
  GlobalHotKeysX11& operator=(const GlobalHotKeysX11&) = delete;

  void SetHandler(HotKeyHandler handler) override;
  // `virtualKey` is a Windows virtual-key code; MOD_SHIFT, MOD_CONTROL and MOD_ALT map to Shift,
  // Control and Mod1. Registering an id again replaces its combination. Key 0, a key this
  // keyboard lacks, a combination another registration or another client holds: false.
  bool RegisterHotKey(int32_t id, uint32_t modifiers, uint32_t virtualKey) override;
  bool UnregisterHotKey(int32_t id) override;

  int FileDescriptor() const override;
  void ProcessPendingEvents() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane
