#pragma once
// System-wide hot keys on Wayland through the desktop portal's global shortcuts
// (org.freedesktop.portal.GlobalShortcuts; KDE Plasma 5.27 offers it, GNOME 43 and wlroots do
// not). One portal session lives with this object. Registering asks the desktop to bind the
// shortcuts "start", "pause" and "stop" with the configured keys as preferred triggers; the
// desktop may ask the user and has the last word on the keys. The portal cannot unbind a single
// shortcut: an unregistered action's activations are dropped here, so it never fires.
// Plasma 5.27 ignores the shortcuts of BindShortcuts (it opens its settings instead and answers
// with the session's old ones) and takes them only with CreateSession: when the answer lacks what
// was sent, the session is replaced by one created with the shortcuts, and so at every change.
//
// Nothing blocks but the constructor, such a replacement (a close of at most 2 s and a creation,
// which Plasma answers at once) and the session's close at the end: the loop of the
// user-interface thread watches FileDescriptor() and calls ProcessPendingEvents(), which sends
// the binding and hands activations to the handler on that thread.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/GlobalHotKeys.h"

namespace quorvane {

class GlobalShortcutsPortal final : public GlobalHotKeys {
 public:
  using Say = std::function<void(const std::string& line)>;

  // Opens the session bus, checks that the portal offers global shortcuts and creates the
  // session. Throws std::runtime_error saying why not (no portal, no such interface, refused).
  // `say` receives what the desktop answers later (the keys bound, a refusal, a lost session).
  explicit GlobalShortcutsPortal(Say say);
  ~GlobalShortcutsPortal() override;  // closes the session
  GlobalShortcutsPortal(const GlobalShortcutsPortal&) = delete;
  GlobalShortcutsPortal& operator=(const GlobalShortcutsPortal&) = delete;

  void SetHandler(Handler handler) override;
  // No key: false. Otherwise the binding is sent from the next ProcessPendingEvents(), once
  // for all the registrations made until then.
  bool Register(HotKeyAction action, const HotKey& key) override;
  bool Unregister(HotKeyAction action) override;

  int FileDescriptor() const;
  // Sends a binding that is due and dispatches every message already received, without
  // blocking. Throws std::runtime_error when the session bus has been lost.
  void ProcessPendingEvents();

  // The shortcut's id in the portal session.
  static const char* ShortcutId(HotKeyAction action);
  // The key in the shortcut syntax of the portal ("CTRL+ALT+F9"); empty for no key.
  static std::string Trigger(const HotKey& key);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane
