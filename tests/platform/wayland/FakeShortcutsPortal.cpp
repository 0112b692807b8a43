/*
 * Plays the portal's side of a D-Bus conversation from a background thread, so a client in the
 * same process can be tested against it. The constructor publishes the object, takes the name and
 * starts the loop, which runs the handlers inside sd_bus_process. Creating a session and binding
 * shortcuts are each answered twice: a reply naming a request path, then a Response signal on that
 * path. Test threads and the loop share the recorded bindings and queued activations under a
 * mutex, plus two atomic flags; the bus and the session path are left to the loop while it runs.
 */
#include "platform/wayland/FakeShortcutsPortal.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quorvane {

namespace {

constexpr const char* PortalName = "org.freedesktop.portal.Desktop";
constexpr const char* PortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* Shortcuts = "org.freedesktop.portal.GlobalShortcuts";

// sd-bus reports failure as a negative errno, so zero and positive results pass. With r = -EEXIST
// and "the portal's name" the text is "fake portal: the portal's name: File exists".
void Check(int r, const char* what) {
  if (r < 0) throw std::runtime_error(std::string("fake portal: ") + what + ": " + std::strerror(-r));
}

// The caller's unique name as the portal writes it into object paths (":1.5" -> "1_5").
std::string SenderPart(sd_bus_message* m) {
  // The + 1 drops the leading colon, which an object path may not contain; dots are replaced for
  // the same reason.
  std::string sender = sd_bus_message_get_sender(m) + 1;
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return sender;
}

// Reads an a{sv} keeping only its string values.
std::vector<std::pair<std::string, std::string>> ReadStringOptions(sd_bus_message* m) {
  std::vector<std::pair<std::string, std::string>> options;
  Check(sd_bus_message_enter_container(m, 'a', "{sv}"), "options");
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    Check(sd_bus_message_read(m, "s", &key), "options");
    const char* contents = nullptr;
    char type = 0;
    Check(sd_bus_message_peek_type(m, &type, &contents), "options");
    // A variant must be read as the type it holds, hence the peek. Other types are skipped whole,
    // so that the entry is used up before its container is left.
    if (std::strcmp(contents, "s") == 0) {
      const char* value = nullptr;
      Check(sd_bus_message_read(m, "v", "s", &value), "options");
      options.emplace_back(key, value);
    } else {
      Check(sd_bus_message_skip(m, "v"), "options");
    }
    Check(sd_bus_message_exit_container(m), "options");
  }
  Check(sd_bus_message_exit_container(m), "options");
  return options;
}

// The first entry wins if a key occurs twice. A missing key gives an empty string; a path built
// from that ends in a slash, which D-Bus rejects.
std::string Option(const std::vector<std::pair<std::string, std::string>>& options, const std::string& key) {
  for (const auto& [k, v] : options)
    if (k == key) return v;
  return {};
}

}  // namespace

FakeShortcutsPortal::FakeShortcutsPortal(bool offerShortcuts) {
  Check(sd_bus_open_user(&bus_), "the session bus");
  // sd-bus keeps a pointer to the table rather than a copy, so it must outlive the slot; hence
  // static.
  static const sd_bus_vtable shortcuts[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_PROPERTY("version", "u", OnVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_METHOD("CreateSession", "a{sv}", "o", OnCreateSession, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("BindShortcuts", "oa(sa{sv})sa{sv}", "o", OnBindShortcuts, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_SIGNAL("Activated", "osta{sv}", 0),
      SD_BUS_VTABLE_END};
  static const sd_bus_vtable screenCast[] = {
      SD_BUS_VTABLE_START(0), SD_BUS_PROPERTY("version", "u", OnVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_VTABLE_END};
  sd_bus_slot* slot = nullptr;
  if (offerShortcuts)
    Check(sd_bus_add_object_vtable(bus_, &slot, PortalPath, Shortcuts, shortcuts, this), "the interface");
  else
    Check(sd_bus_add_object_vtable(bus_, &slot, PortalPath, "org.freedesktop.portal.ScreenCast", screenCast, this),
          "the interface");
  slots_.push_back(slot);
  // The object is in place before the name is taken, so a client that sees the name finds the
  // interface. With flags 0 the request fails if another connection owns the name.
  Check(sd_bus_request_name(bus_, PortalName, 0), "the portal's name");
  thread_ = std::thread([this] { Serve(); });
}

FakeShortcutsPortal::~FakeShortcutsPortal() {
  // The loop notices the flag after a wait of at most about 20 ms. The join must precede the
  // clean-up, as the thread uses the bus and slots without a lock.
  stop_ = true;
  thread_.join();
  for (sd_bus_slot* slot : slots_) sd_bus_slot_unref(slot);
  sd_bus_flush_close_unref(bus_);
}

std::vector<std::vector<FakeShortcutsPortal::Shortcut>> FakeShortcutsPortal::Bindings() const {
  std::lock_guard lock(mutex_);
  return bindings_;
}

// Just queues the id: the signal goes out from the serving thread, on its next round. A session
// must exist by then, since its path is the signal's first argument.
void FakeShortcutsPortal::Activate(const std::string& id) {
  std::lock_guard lock(mutex_);
  activations_.push_back(id);
}

void FakeShortcutsPortal::Serve() {
  while (!stop_) {
    // Each call handles at most one message, so it is repeated until nothing is left.
    while (sd_bus_process(bus_, nullptr) > 0) {
    }
    std::vector<std::string> activations;
    {
      std::lock_guard lock(mutex_);
      // Taking the whole queue at once keeps the order of the calls and frees the mutex before
      // anything is sent.
      activations.swap(activations_);
    }
    for (const std::string& id : activations)
      sd_bus_emit_signal(bus_, PortalPath, Shortcuts, "Activated", "osta{sv}", session_.c_str(), id.c_str(),
                         uint64_t{1000}, 0);
    sd_bus_flush(bus_);
    // The time is in microseconds: 20 ms at most, less if a message arrives. This bounds the delay
    // of an activation or a stop, neither of which wakes the wait.
    sd_bus_wait(bus_, 20000);
  }
}

int FakeShortcutsPortal::OnVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                                   sd_bus_error*) {
  return sd_bus_message_append(reply, "u", uint32_t{1});
}

int FakeShortcutsPortal::OnCreateSession(sd_bus_message* m, void* userdata, sd_bus_error*) {
  // Nothing may be thrown through sd-bus.
  try {
    auto* self = static_cast<FakeShortcutsPortal*>(userdata);
    const auto options = ReadStringOptions(m);
    const std::string request =
        std::string(PortalPath) + "/request/" + SenderPart(m) + "/" + Option(options, "handle_token");
    // Sender ":1.7" with token "t1" gives ".../session/1_7/t1". A later CreateSession replaces the
    // path, so activations go to the newest session.
    self->session_ =
        std::string(PortalPath) + "/session/" + SenderPart(m) + "/" + Option(options, "session_handle_token");
    static const sd_bus_vtable session[] = {
        SD_BUS_VTABLE_START(0), SD_BUS_METHOD("Close", "", "", OnClose, SD_BUS_VTABLE_UNPRIVILEGED), SD_BUS_VTABLE_END};
    sd_bus_slot* slot = nullptr;
    // Exported before the client learns the path, so that its Close finds an object.
    Check(sd_bus_add_object_vtable(self->bus_, &slot, self->session_.c_str(), "org.freedesktop.portal.Session", session,
                                   self),
          "the session");
    self->slots_.push_back(slot);
    // The reply goes first, then the Response, whose 0 means success and whose 1 counts the
    // dictionary entries.
    Check(sd_bus_reply_method_return(m, "o", request.c_str()), "the reply");
    // KDE sends the handle as a string, as documented.
    return sd_bus_emit_signal(self->bus_, request.c_str(), "org.freedesktop.portal.Request", "Response", "ua{sv}", 0u,
                              1, "session_handle", "s", self->session_.c_str());
  } catch (const std::exception&) {
    return -EIO;
  }
}

int FakeShortcutsPortal::OnBindShortcuts(sd_bus_message* m, void* userdata, sd_bus_error*) {
  // Nothing may be thrown through sd-bus.
  try {
    auto* self = static_cast<FakeShortcutsPortal*>(userdata);
    const char* session = nullptr;
    // Arguments have to be read in the signature's order, so the session and later the parent
    // window are read although their values are not used.
    Check(sd_bus_message_read(m, "o", &session), "the session");
    std::vector<Shortcut> bound;
    Check(sd_bus_message_enter_container(m, 'a', "(sa{sv})"), "the shortcuts");
    while (sd_bus_message_enter_container(m, 'r', "sa{sv}") > 0) {
      const char* id = nullptr;
      Check(sd_bus_message_read(m, "s", &id), "the shortcuts");
      const auto options = ReadStringOptions(m);
      bound.push_back({id, Option(options, "description"), Option(options, "preferred_trigger")});
      Check(sd_bus_message_exit_container(m), "the shortcuts");
    }
    Check(sd_bus_message_exit_container(m), "the shortcuts");
    const char* parent = nullptr;
    Check(sd_bus_message_read(m, "s", &parent), "the parent window");
    const auto options = ReadStringOptions(m);
    const std::string request =
        std::string(PortalPath) + "/request/" + SenderPart(m) + "/" + Option(options, "handle_token");
    {
      // Recorded before the reply, so a client that has its answer already finds the binding in
      // Bindings().
      std::lock_guard lock(self->mutex_);
      self->bindings_.push_back(bound);
    }
    Check(sd_bus_reply_method_return(m, "o", request.c_str()), "the reply");

    // The answer lists each shortcut with the key the desktop gave it: here the preferred one.
    sd_bus_message* signal = nullptr;
    Check(sd_bus_message_new_signal(self->bus_, &signal, request.c_str(), "org.freedesktop.portal.Request", "Response"),
          "the answer");
    // Once r is negative every later step is passed over, and the first error reaches the return
    // without skipping the unref.
    int r = sd_bus_message_append(signal, "u", 0u);
    r = r < 0 ? r : sd_bus_message_open_container(signal, 'a', "{sv}");
    r = r < 0 ? r : sd_bus_message_open_container(signal, 'e', "sv");
    r = r < 0 ? r : sd_bus_message_append(signal, "s", "shortcuts");
    r = r < 0 ? r : sd_bus_message_open_container(signal, 'v', "a(sa{sv})");
    r = r < 0 ? r : sd_bus_message_open_container(signal, 'a', "(sa{sv})");
    for (const Shortcut& s : bound) {
      r = r < 0 ? r : sd_bus_message_open_container(signal, 'r', "sa{sv}");
      r = r < 0 ? r : sd_bus_message_append(signal, "s", s.id.c_str());
      r = r < 0 ? r
                : sd_bus_message_append(signal, "a{sv}", 2, "description", "s", s.description.c_str(),
                                        "trigger_description", "s", s.trigger.c_str());
      r = r < 0 ? r : sd_bus_message_close_container(signal);
    }
    // Closes, from the inside out, the shortcut array, the variant, the dictionary entry and the
    // outer array; each shortcut's struct was closed in the loop.
    for (int i = 0; i < 4; ++i) r = r < 0 ? r : sd_bus_message_close_container(signal);
    r = r < 0 ? r : sd_bus_send(self->bus_, signal, nullptr);
    sd_bus_message_unref(signal);
    return r;
  } catch (const std::exception&) {
    return -EIO;
  }
}

int FakeShortcutsPortal::OnClose(sd_bus_message* m, void* userdata, sd_bus_error*) {
  // Set before the reply, so a client that waits for the reply can rely on the flag.
  static_cast<FakeShortcutsPortal*>(userdata)->sessionClosed_ = true;
  return sd_bus_reply_method_return(m, "");
}

}  // namespace quorvane
