#pragma once
// System-wide hotkeys on X11: each registration grabs its key on the root window, on a
// connection of its own, once for every combination of Caps Lock, Num Lock and Scroll Lock so
// the lock keys do not matter. A key that another client has grabbed already (BadAccess) is
// refused and never fires; the other registrations are unaffected. ProcessPendingEvents() calls
// the handler with the action, on the event loop's thread.
#include <cstdint>
#include <memory>

#include "app/GlobalHotKeys.h"
#include "platform/x11/EventSourceX11.h"

namespace quorvane {

class GlobalHotKeysX11 final : public GlobalHotKeys, public EventSourceX11 {
 public:
  // `displayName` null means $DISPLAY. Throws std::runtime_error when it cannot be opened.
  explicit GlobalHotKeysX11(const char* displayName = nullptr);
  ~GlobalHotKeysX11() override;  // lets every grab go
  GlobalHotKeysX11(const GlobalHotKeysX11&) = delete;
  GlobalHotKeysX11& operator=(const GlobalHotKeysX11&) = delete;

  void SetHandler(Handler handler) override;
  // Shift, Control and Alt map to Shift, Control and Mod1. No key, a key this keyboard lacks, a
  // combination another registration or another client holds: false.
  bool Register(HotKeyAction action, const HotKey& key) override;
  bool Unregister(HotKeyAction action) override;

  int FileDescriptor() const override;
  void ProcessPendingEvents() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane
