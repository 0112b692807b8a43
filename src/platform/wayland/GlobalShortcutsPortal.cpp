/*
 * Provides system-wide hot keys through the desktop's GlobalShortcuts portal, over a D-Bus
 * connection of its own. Register and Unregister change just a local table; ProcessPendingEvents
 * sends a changed table to the desktop, dispatches replies and signals, and so turns an Activated
 * signal into a handler call. `registered` is what the program wants and `bound` what was last
 * sent, and comparing them decides whether to send again. Callbacks run inside sd_bus_process, so
 * freeing a request, remaking a session and throwing are put off until the dispatch loop is done.
 */
#include "platform/wayland/GlobalShortcutsPortal.h"

#include "platform/wayland/PortalRequest.h"

#include <systemd/sd-bus.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quorvane {

namespace {

constexpr const char* PortalName = PortalRequest::Service;
constexpr const char* PortalPath = PortalRequest::Object;
constexpr const char* Shortcuts = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* PortalError = "the global shortcuts portal";
constexpr const char* SessionInterface = "org.freedesktop.portal.Session";
constexpr auto CreateSessionLimit = std::chrono::seconds(25);
// Two seconds, in the microseconds sd_bus_call takes, so a desktop that does not answer holds up
// closing only briefly.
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
  if (r < 0) throw std::runtime_error(std::string(PortalError) + ": " + what + ": " + std::strerror(-r));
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
  PortalRequest::AppendOption(m, key, "s", value.c_str());
}

const char* Description(HotKeyAction action) {
  switch (action) {
    case HotKeyAction::Start: return "Start or resume the screen recording";
    case HotKeyAction::Pause: return "Pause the screen recording";
    case HotKeyAction::Stop: return "Stop the screen recording";
  }
  return "";
}

// The shortcuts a desktop reports as bound, and their keys for the log.
struct BoundShortcuts {
  std::set<std::string> ids;
  std::string keys;
  std::string Text() const { return keys.empty() ? "none" : keys; }
};

// Reads the variant holding a(sa{sv}) that `m` is at.
BoundShortcuts ReadShortcuts(sd_bus_message* m) {
  BoundShortcuts bound;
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
      // A trigger_description that holds no string goes to the skip below, so its value is still
      // consumed before the entry is left.
      if (std::strcmp(name, "trigger_description") == 0 && sd_bus_message_read(m, "v", "s", &text) >= 0)
        trigger = text ? text : "";
      else
        Check(sd_bus_message_skip(m, "v"), "the bound keys");
      Check(sd_bus_message_exit_container(m), "the bound keys");
    }
    Check(sd_bus_message_exit_container(m), "the bound keys");
    Check(sd_bus_message_exit_container(m), "the bound keys");
    bound.ids.insert(id);
    // A start shortcut on Ctrl+F9 and a stop shortcut without a key give "start Ctrl+F9, stop (no
    // key yet)".
    bound.keys += std::string(bound.keys.empty() ? "" : ", ") + id + " " + (trigger.empty() ? "(no key yet)" : trigger);
  }
  Check(sd_bus_message_exit_container(m), "the bound keys");
  Check(sd_bus_message_exit_container(m), "the bound keys");
  return bound;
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
  // Plasma 5.27 takes the shortcuts only with a new session, and answers BindShortcuts with the
  // session's old ones: such a desktop gets a new session for every change of keys.
  bool bindsAtCreation = false;
  std::unique_ptr<PortalRequest> binding;               // while the desktop has not answered
  std::vector<std::unique_ptr<PortalRequest>> retired;  // released after dispatching, never from their own callback
  std::exception_ptr failure;                           // thrown from ProcessPendingEvents, never through sd-bus

  void Tell(const std::string& line) const {
    if (say) say(line);
  }

  void CreateSession(bool withShortcuts);
  void WatchSession();
  void CloseSession();
  void Recreate();
  void AppendShortcuts(sd_bus_message* m) const;
  void SendBinding();
  void EndBinding() {
    if (binding) retired.push_back(std::move(binding));
  }

  static int OnActivated(sd_bus_message* m, void* userdata, sd_bus_error*);
  static int OnClosed(sd_bus_message* m, void* userdata, sd_bus_error*);
  static int OnBindReply(sd_bus_message* m, void* userdata, sd_bus_error*);
  static int OnBindResponse(sd_bus_message* m, void* userdata, sd_bus_error*);
};

// Waits for the portal's answer and stores the handle in `session`. With shortcuts, the registered
// keys go along in the options; without, the session starts with none and SendBinding supplies
// them later.
void GlobalShortcutsPortal::Impl::CreateSession(bool withShortcuts) {
  PortalRequest request(bus.get(), Shortcuts, "CreateSession", PortalError);
  sd_bus_message* m = request.Call();
  Check(sd_bus_message_open_container(m, 'a', "{sv}"), "options");
  AppendStringOption(m, "handle_token", request.Token());
  AppendStringOption(m, "session_handle_token", request.Token());
  if (withShortcuts) {
    Check(sd_bus_message_open_container(m, 'e', "sv"), "options");
    Check(sd_bus_message_append(m, "s", "shortcuts"), "options");
    Check(sd_bus_message_open_container(m, 'v', "a(sa{sv})"), "options");
    AppendShortcuts(m);
    Check(sd_bus_message_close_container(m), "options");
    Check(sd_bus_message_close_container(m), "options");
  }
  Check(sd_bus_message_close_container(m), "options");
  sd_bus_message* results = request.Run(CreateSessionLimit);
  BoundShortcuts answer;
  PortalRequest::ReadOptions(results, [&](const std::string& key) {
    if (key == "session_handle") {
      session = PortalRequest::ReadHandle(results);
      return true;
    }
    if (key == "shortcuts" && withShortcuts) {
      answer = ReadShortcuts(results);
      return true;
    }
    return false;
  });
  if (session.empty()) throw std::runtime_error("the global shortcuts portal gave no session");
  if (withShortcuts) Tell("the desktop bound the hot keys: " + answer.Text());
}

void GlobalShortcutsPortal::Impl::WatchSession() {
  sd_bus_slot* slot = nullptr;
  Check(sd_bus_match_signal(bus.get(), &slot, PortalName, session.c_str(), SessionInterface, "Closed", OnClosed, this),
        "watching the session");
  closedSlot.reset(slot);
}

void GlobalShortcutsPortal::Impl::CloseSession() {
  // Dropped first, so that a session we close ourselves cannot reach OnClosed, which would report
  // a loss and clear the registered keys Recreate is about to send.
  closedSlot.reset();
  sd_bus_message* raw = nullptr;
  int r = sd_bus_message_new_method_call(bus.get(), &raw, PortalName, session.c_str(), SessionInterface, "Close");
  MessageHandle call(raw);
  BusError error;
  // The null reply pointer discards the answer. An error is just logged and `session` is cleared
  // anyway, so no later call uses the old handle.
  if (r >= 0) r = sd_bus_call(bus.get(), call.get(), CloseLimitUsec, error.Get(), nullptr);
  if (r < 0) Tell("could not close the global shortcuts session: " + error.Text(r));
  session.clear();
}

// Swaps the session for one created with the registered keys. It makes blocking calls, so it is
// run from ProcessPendingEvents and not from a callback. On failure no session is left, and later
// Register calls return false.
void GlobalShortcutsPortal::Impl::Recreate() {
  bindDue = false;
  CloseSession();
  try {
    CreateSession(true);
    WatchSession();
    bound = registered;
  } catch (const std::exception& e) {
    Tell(std::string("the desktop did not bind the hot keys: ") + e.what());
    session.clear();
    registered.clear();
    bound.clear();
  }
}

// Writes the whole registered table, not the changes, in the form both BindShortcuts and the
// options of CreateSession take.
void GlobalShortcutsPortal::Impl::AppendShortcuts(sd_bus_message* m) const {
  Check(sd_bus_message_open_container(m, 'a', "(sa{sv})"), "the shortcuts");
  for (const auto& [action, key] : registered) {
    Check(sd_bus_message_open_container(m, 'r', "sa{sv}"), "the shortcuts");
    Check(sd_bus_message_append(m, "s", ShortcutId(action)), "the shortcuts");
    Check(sd_bus_message_open_container(m, 'a', "{sv}"), "the shortcuts");
    AppendStringOption(m, "description", Description(action));
    // A key without a name in the portal's syntax leaves the choice to the desktop.
    if (const std::string trigger = Trigger(key); !trigger.empty()) AppendStringOption(m, "preferred_trigger", trigger);
    Check(sd_bus_message_close_container(m), "the shortcuts");
    Check(sd_bus_message_close_container(m), "the shortcuts");
  }
  Check(sd_bus_message_close_container(m), "the shortcuts");
}

// The arguments have to be appended in the order of the method's signature: session, shortcuts,
// parent window, options. `bound` changes only after Send has returned, so a throw before that
// leaves the earlier set to compare with.
void GlobalShortcutsPortal::Impl::SendBinding() {
  bindDue = false;
  auto request = std::make_unique<PortalRequest>(bus.get(), Shortcuts, "BindShortcuts", PortalError);
  const std::string token = request->Token();
  sd_bus_message* m = request->Call();
  Check(sd_bus_message_append(m, "o", session.c_str()), "BindShortcuts");
  AppendShortcuts(m);
  Check(sd_bus_message_append(m, "s", ""), "BindShortcuts");  // no parent window to name
  Check(sd_bus_message_open_container(m, 'a', "{sv}"), "BindShortcuts");
  AppendStringOption(m, "handle_token", token);
  Check(sd_bus_message_close_container(m), "BindShortcuts");
  // Not waited for: the desktop may ask the user first.
  request->Send(OnBindReply, OnBindResponse, this);
  binding = std::move(request);
  bound = registered;
}

// Handles the reply to the method call itself. Success needs nothing here, as the outcome comes
// later through OnBindResponse; an error ends the binding at once, so that a later change can be
// sent.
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
  // Stays 2 when the message cannot be read, so the log line still has a number; only 0 counts as
  // bound.
  uint32_t code = 2;
  if (sd_bus_message_read(m, "u", &code) < 0 || code != 0) {
    d->Tell("the desktop did not bind the hot keys (answer " + std::to_string(code) + ")");
    d->bound.clear();
    return 0;
  }
  // Which keys the desktop chose, for the log: they may differ from the preferred ones.
  BoundShortcuts answer;
  try {
    PortalRequest::ReadOptions(m, [&](const std::string& key) {
      if (key != "shortcuts") return false;
      answer = ReadShortcuts(m);
      return true;
    });
  } catch (const std::exception& e) {
    d->Tell(std::string("the desktop bound the hot keys, but its answer was unreadable: ") + e.what());
    // `bound` is kept, as the desktop reported success: registering the same set does not send it
    // again.
    return 0;
  }
  // A desktop that answers with none of the shortcuts just sent binds only at a session's
  // creation (one that leaves some out has bound the others).
  bool answered = d->bound.empty();
  for (const auto& entry : d->bound) answered = answered || answer.ids.count(ShortcutId(entry.first)) > 0;
  if (!answered) {
    d->bindsAtCreation = true;
    d->bound.clear();  // nothing was taken: the keys are due again, with a new session
    d->bindDue = true;
    return 0;
  }
  d->Tell("the desktop bound the hot keys: " + answer.Text());
  return 0;
}

int GlobalShortcutsPortal::Impl::OnActivated(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* d = static_cast<Impl*>(userdata);
  const char* session = nullptr;
  const char* id = nullptr;
  // The signal match covers the portal object and not one session, so the session handle is
  // compared here.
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

// With `session` empty, Register returns false, ProcessPendingEvents sends no keys and the
// destructor has nothing to close.
int GlobalShortcutsPortal::Impl::OnClosed(sd_bus_message*, void* userdata, sd_bus_error*) {
  auto* d = static_cast<Impl*>(userdata);
  d->Tell("the desktop closed the global shortcuts session: the hot keys no longer work");
  d->session.clear();
  d->registered.clear();
  d->bound.clear();
  return 0;
}

// Throws when there is no session bus, no such portal or no session. sd-bus gets the address of
// the Impl as userdata, which stays fixed because the Impl is on the heap.
GlobalShortcutsPortal::GlobalShortcutsPortal(Say say) : impl_(std::make_unique<Impl>(std::move(say))) {
  Impl& d = *impl_;
  sd_bus* raw = nullptr;
  Check(sd_bus_open_user(&raw), "no session bus");
  d.bus.reset(raw);
  uint32_t version = 0;
  {
    BusError error;
    // Reading the version tests whether the interface exists; the number is not used further.
    const int r = sd_bus_get_property_trivial(d.bus.get(), PortalName, PortalPath, Shortcuts, "version", error.Get(),
                                              'u', &version);
    if (r < 0) throw std::runtime_error("the desktop portal offers no global shortcuts (" + error.Text(r) + ")");
  }
  sd_bus_slot* slot = nullptr;
  Check(sd_bus_match_signal(d.bus.get(), &slot, PortalName, PortalPath, Shortcuts, "Activated", Impl::OnActivated, &d),
        "watching the shortcuts");
  d.activatedSlot.reset(slot);
  d.CreateSession(false);
  d.WatchSession();
}

GlobalShortcutsPortal::~GlobalShortcutsPortal() {
  if (!impl_->session.empty()) impl_->CloseSession();
}

void GlobalShortcutsPortal::SetHandler(Handler handler) { impl_->handler = std::move(handler); }

// Returns before the desktop has seen the key: true means accepted for sending, not bound. An
// unset key or a lost session removes the action and returns false.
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

// Does not set bindDue: a removal alone is not sent, and OnActivated ignores the action meanwhile.
// The next binding sent takes the smaller set along.
bool GlobalShortcutsPortal::Unregister(HotKeyAction action) { return impl_->registered.erase(action) > 0; }

int GlobalShortcutsPortal::FileDescriptor() const { return sd_bus_get_fd(impl_->bus.get()); }

void GlobalShortcutsPortal::ProcessPendingEvents() {
  Impl& d = *impl_;
  // One binding at a time; a change made meanwhile is sent once the desktop has answered.
  const auto bindIfDue = [&d] {
    if (d.binding || d.session.empty()) return;
    if (!d.bindDue) return;
    if (d.bindsAtCreation)
      d.Recreate();
    else
      d.SendBinding();
  };
  bindIfDue();
  for (;;) {
    // A positive result means something was handled and more may wait, so this runs until 0.
    // Messages sd-bus has already read into its queue no longer make the descriptor readable and
    // could otherwise stay there.
    const int r = sd_bus_process(d.bus.get(), nullptr);
    if (r < 0) throw std::runtime_error(std::string("the session bus of the hot keys: ") + std::strerror(-r));
    if (r == 0) break;
  }
  d.retired.clear();
  // Checked again because a callback in the loop may have ended the binding or set bindDue.
  bindIfDue();
  // The exchange empties `failure` before the throw, so an exception is delivered once, after the
  // queue is drained and the requests are freed.
  if (d.failure) std::rethrow_exception(std::exchange(d.failure, nullptr));
}

// The same strings go out in AppendShortcuts and are looked for in OnActivated and OnBindResponse.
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
  // A keysym without a name gives an empty result, and AppendShortcuts then leaves out
  // preferred_trigger.
  if (xkb_keysym_get_name(key.KeySym, name, sizeof name) <= 0) return {};
  std::string text;
  // Modifiers come first, in a fixed order: Control and Shift with the keysym F9 give
  // CTRL+SHIFT+F9.
  if (key.Modifiers & HotKey::Control) text += "CTRL+";
  if (key.Modifiers & HotKey::Alt) text += "ALT+";
  if (key.Modifiers & HotKey::Shift) text += "SHIFT+";
  return text + name;
}

}  // namespace quorvane
