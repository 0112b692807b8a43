#pragma once
// A stand-in for the desktop portal on the tests' private session bus: it owns
// org.freedesktop.portal.Desktop and, when asked to, offers org.freedesktop.portal.GlobalShortcuts
// (CreateSession and BindShortcuts answered through Request objects, Activated on demand, the
// session's Close). No desktop offering the interface (KDE's kwin) runs headless in CI. Its bus
// connection is served on a thread of its own.
#include <systemd/sd-bus.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvane {

class FakeShortcutsPortal {
 public:
  struct Shortcut {
    std::string id, description, trigger;
  };

  // Without `offerShortcuts` the portal object carries only a screen cast interface, as on GNOME
  // 43 and wlroots. Throws std::runtime_error when the bus or the name cannot be had.
  explicit FakeShortcutsPortal(bool offerShortcuts);
  ~FakeShortcutsPortal();
  FakeShortcutsPortal(const FakeShortcutsPortal&) = delete;
  FakeShortcutsPortal& operator=(const FakeShortcutsPortal&) = delete;

  // Every BindShortcuts received, in order.
  std::vector<std::vector<Shortcut>> Bindings() const;
  // Emits Activated for the shortcut `id` of the session.
  void Activate(const std::string& id);
  bool SessionClosed() const { return sessionClosed_; }

 private:
  static int OnCreateSession(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int OnBindShortcuts(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int OnClose(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int OnVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*);
  void Serve();

  sd_bus* bus_ = nullptr;
  std::vector<sd_bus_slot*> slots_;
  std::string session_;
  mutable std::mutex mutex_;
  std::vector<std::vector<Shortcut>> bindings_;
  std::vector<std::string> activations_;
  std::atomic<bool> sessionClosed_{false}, stop_{false};
  std::thread thread_;
};

}  // namespace quorvane
