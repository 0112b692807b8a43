#include "platform/wayland/GlobalShortcutsPortal.h"

#include <systemd/sd-bus.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quorvane {

namespace {

constexpr const char* PortalName = "org.freedesktop.portal.Desktop";
constexpr const char* PortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* Shortcuts = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* RequestInterface = "org.freedesktop.portal.Request";
constexpr const char* SessionInterface = "org.freedesktop.portal.Session";
constexpr auto CreateSessionLimit = std::chrono::seconds(25);
constexpr uint64_t CloseLimitUsec = 2'000'000;

struct BusClose {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct SlotRelease {
  void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
struct MessageRelease {
  void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
using BusHandle = std::unique_ptr<sd_bus, BusClose>;
using SlotHandle = std::unique_ptr<sd_bus_slot, SlotRelease>;
using MessageHandle = std::unique_ptr<sd_bus_message, MessageRelease>;

void Check(int r, const std::string& what) {
  if (r < 0) throw std::runtime_error("the global shortcuts portal: " + what + ": " + std::strerror(-r));
}

// An sd_bus_error that is freed whatever happens.
class BusError {
 public:
  BusError() = default;
  ~BusError() { sd_bus_error_free(&error_); }
  BusError(const BusError&) = delete;
  BusError& operator=(const BusError&) = delete;
  sd_bus_error* Get() { return &error_; }
  std::string Text(int r) const { return error_.message ? error_.message : std::strerror(-r); }

 private:
  sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

void AppendStringOption(sd_bus_message* m, const char* key, const std::string& value) {
  Check(sd_bus_message_append(m, "{sv}", key, "s", value.c_str()), "options");
}

// The object path of the request that a call with `token` creates (the portal's documented rule).
std::string RequestPath(sd_bus* bus, const std::string& token) {
  const char* unique = nullptr;
  Check(sd_bus_get_unique_name(bus, &unique), "the bus name");
  std::string sender = unique + 1;  // without the colon
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(PortalPath) + "/request/" + sender + "/" + token;
}

std::string NewToken() {
  static int counter = 0;
  return "quorvane_keys" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

const char* Description(HotKeyAction action) {
  switch (action) {
    case HotKeyAction::Start: return "Start or resume the screen recording";
    case HotKeyAction::Pause: return "Pause the screen recording";
    case HotKeyAction::Stop: return "Stop the screen recording";
  }
  return "";
}

// Reads a string or object-path variant (portals differ in which they send for a handle).
std::string ReadHandleVariant(sd_bus_message* m) {
  char type = 0;
  const char* contents = nullptr;
  Check(sd_bus_message_peek_type(m, &type, &contents), "a handle");
  if (type != 'v' || !contents || (std::strcmp(contents, "s") != 0 && std::strcmp(contents, "o") != 0)) {
    Check(sd_bus_message_skip(m, "v"), "a handle");
    return {};
  }
  const char* value = nullptr;
  Check(sd_bus_message_read(m, "v", contents, &value), "a handle");
  return value ? value : "";
}

}  // namespace

struct GlobalShortcutsPortal::Impl {
  explicit Impl(Say sayLine) : say(std::move(sayLine)) {}

  Say say;
  BusHandle bus;  // declared first: every slot below goes before it
  std::string session;
  SlotHandle activatedSlot, closedSlot;
  Handler handler;
  // The keys of the registered actions, and those last sent to the desktop.
  std::map<HotKeyAction, HotKey> registered, bound;
  bool bindDue = false;
  SlotHandle bindCallSlot, bindResponseSlot;
  std::vector<SlotHandle> retired;  // released after dispatching, never from their own callback
  std::exception_ptr failure;       // thrown from ProcessPendingEvents, never through sd-bus

  void Tell(const std::string& line) const {
    if (say) say(line);
  }

  void CreateSession();
  void SendBinding();
  void EndBinding() {
    if (bindCallSlot) retired.push_back(std::move(bindCallSlot));
    if (bindResponseSlot) retired.push_back(std::move(bindResponseSlot));
  }

  static int OnActivated(sd_bus_message* m, void* userdata, sd_bus_error*);
  static int OnClosed(sd_bus_message* m, void* userdata, sd_bus_error*);
  static int OnBindReply(sd_bus_message* m, void* userdata, sd_bus_error*);
  static int OnBindResponse(sd_bus_message* m, void* userdata, sd_bus_error*);
};

namespace {

struct SessionAnswer {
  bool done = false;
  uint32_t code = 2;
  std::string session;
};

int OnSessionResponse(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* answer = static_cast<SessionAnswer*>(userdata);
  answer->done = true;
  if (sd_bus_message_read(m, "u", &answer->code) < 0) return 0;
  if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return 0;
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    if (sd_bus_message_read(m, "s", &key) < 0) return 0;
    try {
      if (std::strcmp(key, "session_handle") == 0)
        answer->session = ReadHandleVariant(m);
      else if (sd_bus_message_skip(m, "v") < 0)
        return 0;
    } catch (const std::exception&) {
      return 0;  // an unreadable answer leaves the session empty, which is reported
    }
    if (sd_bus_message_exit_container(m) < 0) return 0;
  }
  return 0;
}

}  // namespace

void GlobalShortcutsPortal::Impl::CreateSession() {
  const std::string token = NewToken();
  SessionAnswer answer;
  sd_bus_slot* slot = nullptr;
  // Listening before the call, so that a quick answer is not missed.
  Check(sd_bus_match_signal(bus.get(), &slot, PortalName, RequestPath(bus.get(), token).c_str(), RequestInterface,
                            "Response", OnSessionResponse, &answer),
        "watching the answer");
  SlotHandle responseSlot(slot);

  sd_bus_message* raw = nullptr;
  Check(sd_bus_message_new_method_call(bus.get(), &raw, PortalName, PortalPath, Shortcuts, "CreateSession"),
        "CreateSession");
  MessageHandle call(raw);
  Check(sd_bus_message_open_container(call.get(), 'a', "{sv}"), "options");
  AppendStringOption(call.get(), "handle_token", token);
  AppendStringOption(call.get(), "session_handle_token", token);
  Check(sd_bus_message_close_container(call.get()), "options");
  BusError error;
  sd_bus_message* rawReply = nullptr;
  const int r = sd_bus_call(bus.get(), call.get(), 0, error.Get(), &rawReply);
  MessageHandle reply(rawReply);
  if (r < 0) throw std::runtime_error("the global shortcuts portal refused CreateSession: " + error.Text(r));

  const auto end = std::chrono::steady_clock::now() + CreateSessionLimit;
  while (!answer.done) {
    const int processed = sd_bus_process(bus.get(), nullptr);
    Check(processed, "the session bus");
    if (processed > 0) continue;
    if (std::chrono::steady_clock::now() > end)
      throw std::runtime_error("the global shortcuts portal did not answer CreateSession");
    Check(sd_bus_wait(bus.get(), 500000), "the session bus");
  }
  if (answer.code != 0)
    throw std::runtime_error("the global shortcuts portal turned the session down (answer " +
                             std::to_string(answer.code) + ")");
  if (answer.session.empty()) throw std::runtime_error("the global shortcuts portal gave no session");
  session = answer.session;
}

void GlobalShortcutsPortal::Impl::SendBinding() {
  bindDue = false;
  const std::string token = NewToken();
  sd_bus_slot* slot = nullptr;
  Check(sd_bus_match_signal(bus.get(), &slot, PortalName, RequestPath(bus.get(), token).c_str(), RequestInterface,
                            "Response", OnBindResponse, this),
        "watching the answer");
  bindResponseSlot.reset(slot);

  sd_bus_message* raw = nullptr;
  Check(sd_bus_message_new_method_call(bus.get(), &raw, PortalName, PortalPath, Shortcuts, "BindShortcuts"),
        "BindShortcuts");
  MessageHandle call(raw);
  sd_bus_message* m = call.get();
  Check(sd_bus_message_append(m, "o", session.c_str()), "BindShortcuts");
  Check(sd_bus_message_open_container(m, 'a', "(sa{sv})"), "BindShortcuts");
  for (const auto& [action, key] : registered) {
    Check(sd_bus_message_open_container(m, 'r', "sa{sv}"), "BindShortcuts");
    Check(sd_bus_message_append(m, "s", ShortcutId(action)), "BindShortcuts");
    Check(sd_bus_message_open_container(m, 'a', "{sv}"), "BindShortcuts");
    AppendStringOption(m, "description", Description(action));
    // A key without a name in the portal's syntax leaves the choice to the desktop.
    if (const std::string trigger = Trigger(key); !trigger.empty()) AppendStringOption(m, "preferred_trigger", trigger);
    Check(sd_bus_message_close_container(m), "BindShortcuts");
    Check(sd_bus_message_close_container(m), "BindShortcuts");
  }
  Check(sd_bus_message_close_container(m), "BindShortcuts");
  Check(sd_bus_message_append(m, "s", ""), "BindShortcuts");  // no parent window to name
  Check(sd_bus_message_open_container(m, 'a', "{sv}"), "BindShortcuts");
  AppendStringOption(m, "handle_token", token);
  Check(sd_bus_message_close_container(m), "BindShortcuts");
  // Not waited for: the desktop may ask the user first.
  slot = nullptr;
  Check(sd_bus_call_async(bus.get(), &slot, m, OnBindReply, this, 0), "BindShortcuts");
  bindCallSlot.reset(slot);
  bound = registered;
}

int GlobalShortcutsPortal::Impl::OnBindReply(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* d = static_cast<Impl*>(userdata);
  if (const sd_bus_error* error = sd_bus_message_get_error(m)) {
    d->Tell(std::string("the desktop refused to bind the hot keys: ") + (error->message ? error->message
                                                                         : error->name  ? error->name
                                                                                        : "no reason given"));
    d->EndBinding();
    d->bound.clear();  // nothing is bound: try again at the next registration
  }
  return 0;
}

int GlobalShortcutsPortal::Impl::OnBindResponse(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* d = static_cast<Impl*>(userdata);
  d->EndBinding();
  uint32_t code = 2;
  if (sd_bus_message_read(m, "u", &code) < 0 || code != 0) {
    d->Tell("the desktop did not bind the hot keys (answer " + std::to_string(code) + ")");
    d->bound.clear();
    return 0;
  }
  // Which keys the desktop chose, for the log: they may differ from the preferred ones.
  std::string keys;
  try {
    Check(sd_bus_message_enter_container(m, 'a', "{sv}"), "the bound keys");
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
      const char* key = nullptr;
      Check(sd_bus_message_read(m, "s", &key), "the bound keys");
      if (std::strcmp(key, "shortcuts") != 0) {
        Check(sd_bus_message_skip(m, "v"), "the bound keys");
      } else {
        Check(sd_bus_message_enter_container(m, 'v', "a(sa{sv})"), "the bound keys");
        Check(sd_bus_message_enter_container(m, 'a', "(sa{sv})"), "the bound keys");
        while (sd_bus_message_enter_container(m, 'r', "sa{sv}") > 0) {
          const char* id = nullptr;
          Check(sd_bus_message_read(m, "s", &id), "the bound keys");
          std::string trigger;
          Check(sd_bus_message_enter_container(m, 'a', "{sv}"), "the bound keys");
          while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
            const char* name = nullptr;
            Check(sd_bus_message_read(m, "s", &name), "the bound keys");
            const char* text = nullptr;
            if (std::strcmp(name, "trigger_description") == 0 && sd_bus_message_read(m, "v", "s", &text) >= 0)
              trigger = text ? text : "";
            else
              Check(sd_bus_message_skip(m, "v"), "the bound keys");
            Check(sd_bus_message_exit_container(m), "the bound keys");
          }
          Check(sd_bus_message_exit_container(m), "the bound keys");
          Check(sd_bus_message_exit_container(m), "the bound keys");
          keys += std::string(keys.empty() ? "" : ", ") + id + " " + (trigger.empty() ? "(no key yet)" : trigger);
        }
        Check(sd_bus_message_exit_container(m), "the bound keys");
        Check(sd_bus_message_exit_container(m), "the bound keys");
      }
      Check(sd_bus_message_exit_container(m), "the bound keys");
    }
  } catch (const std::exception& e) {
    d->Tell(std::string("the desktop bound the hot keys, but its answer was unreadable: ") + e.what());
    return 0;
  }
  d->Tell("the desktop bound the hot keys: " + (keys.empty() ? std::string("none") : keys));
  return 0;
}

int GlobalShortcutsPortal::Impl::OnActivated(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* d = static_cast<Impl*>(userdata);
  const char* session = nullptr;
  const char* id = nullptr;
  if (sd_bus_message_read(m, "os", &session, &id) < 0 || d->session != session) return 0;
  for (HotKeyAction action : AllHotKeyActions) {
    if (std::strcmp(id, ShortcutId(action)) != 0) continue;
    // An action that is not registered keeps its binding in the desktop but does nothing.
    if (!d->registered.count(action) || !d->handler) return 0;
    Handler handler = d->handler;  // the handler may unregister everything
    try {
      handler(action);
    } catch (...) {
      d->failure = std::current_exception();
    }
    return 0;
  }
  return 0;
}

int GlobalShortcutsPortal::Impl::OnClosed(sd_bus_message*, void* userdata, sd_bus_error*) {
  auto* d = static_cast<Impl*>(userdata);
  d->Tell("the desktop closed the global shortcuts session: the hot keys no longer work");
  d->session.clear();
  d->registered.clear();
  d->bound.clear();
  return 0;
}

GlobalShortcutsPortal::GlobalShortcutsPortal(Say say) : impl_(std::make_unique<Impl>(std::move(say))) {
  Impl& d = *impl_;
  sd_bus* raw = nullptr;
  Check(sd_bus_open_user(&raw), "no session bus");
  d.bus.reset(raw);
  uint32_t version = 0;
  {
    BusError error;
    const int r = sd_bus_get_property_trivial(d.bus.get(), PortalName, PortalPath, Shortcuts, "version", error.Get(),
                                              'u', &version);
    if (r < 0) throw std::runtime_error("the desktop portal offers no global shortcuts (" + error.Text(r) + ")");
  }
  sd_bus_slot* slot = nullptr;
  Check(sd_bus_match_signal(d.bus.get(), &slot, PortalName, PortalPath, Shortcuts, "Activated", Impl::OnActivated, &d),
        "watching the shortcuts");
  d.activatedSlot.reset(slot);
  d.CreateSession();
  slot = nullptr;
  Check(sd_bus_match_signal(d.bus.get(), &slot, PortalName, d.session.c_str(), SessionInterface, "Closed",
                            Impl::OnClosed, &d),
        "watching the session");
  d.closedSlot.reset(slot);
}

GlobalShortcutsPortal::~GlobalShortcutsPortal() {
  Impl& d = *impl_;
  if (d.session.empty()) return;
  sd_bus_message* raw = nullptr;
  int r = sd_bus_message_new_method_call(d.bus.get(), &raw, PortalName, d.session.c_str(), SessionInterface, "Close");
  MessageHandle call(raw);
  BusError error;
  if (r >= 0) r = sd_bus_call(d.bus.get(), call.get(), CloseLimitUsec, error.Get(), nullptr);
  if (r < 0) d.Tell("could not close the global shortcuts session: " + error.Text(r));
}

void GlobalShortcutsPortal::SetHandler(Handler handler) { impl_->handler = std::move(handler); }

bool GlobalShortcutsPortal::Register(HotKeyAction action, const HotKey& key) {
  Impl& d = *impl_;
  if (!key.IsSet() || d.session.empty()) {
    Unregister(action);
    return false;
  }
  d.registered[action] = key;
  // The desktop keeps what it was given: only a changed set of keys is sent again.
  d.bindDue = d.registered != d.bound;
  return true;
}

bool GlobalShortcutsPortal::Unregister(HotKeyAction action) { return impl_->registered.erase(action) > 0; }

int GlobalShortcutsPortal::FileDescriptor() const { return sd_bus_get_fd(impl_->bus.get()); }

void GlobalShortcutsPortal::ProcessPendingEvents() {
  Impl& d = *impl_;
  // One binding at a time; a change made meanwhile is sent once the desktop has answered.
  if (d.bindDue && !d.bindCallSlot && !d.bindResponseSlot && !d.session.empty()) d.SendBinding();
  for (;;) {
    const int r = sd_bus_process(d.bus.get(), nullptr);
    if (r < 0) throw std::runtime_error(std::string("the session bus of the hot keys: ") + std::strerror(-r));
    if (r == 0) break;
  }
  d.retired.clear();
  if (d.bindDue && !d.bindCallSlot && !d.bindResponseSlot && !d.session.empty()) d.SendBinding();
  if (d.failure) std::rethrow_exception(std::exchange(d.failure, nullptr));
}

const char* GlobalShortcutsPortal::ShortcutId(HotKeyAction action) {
  switch (action) {
    case HotKeyAction::Start: return "start";
    case HotKeyAction::Pause: return "pause";
    case HotKeyAction::Stop: return "stop";
  }
  return "";
}

std::string GlobalShortcutsPortal::Trigger(const HotKey& key) {
  if (!key.IsSet()) return {};
  char name[64];
  if (xkb_keysym_get_name(key.KeySym, name, sizeof name) <= 0) return {};
  std::string text;
  if (key.Modifiers & HotKey::Control) text += "CTRL+";
  if (key.Modifiers & HotKey::Alt) text += "ALT+";
  if (key.Modifiers & HotKey::Shift) text += "SHIFT+";
  return text + name;
}

}  // namespace quorvane
