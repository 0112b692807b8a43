// The tests' tray host: org.kde.StatusNotifierWatcher on the session bus, which says that a host
// is there (so that Qt shows its tray icons through StatusNotifierItem) and prints one line
// "registered SERVICE" for each item that registers, "ready" once it owns its name.
#include <systemd/sd-bus.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Names in order of registration, appended by RegisterItem and read back by Items. No lock is
// needed, because the sd-bus callbacks run inside sd_bus_process on main's thread.
std::vector<std::string> items;

// Records the item, prints it, emits the signal and then sends the empty reply. The string read
// from the message belongs to the message, so the copy is what lets the name outlive this call. A
// negative return makes sd-bus answer the caller with an error.
int RegisterItem(sd_bus_message* m, void*, sd_bus_error*) {
  const char* service = nullptr;
  int r = sd_bus_message_read(m, "s", &service);
  if (r < 0) return r;
  // An item may name only its object path; the bus name is then the caller's.
  std::string name = service;
  // A caller known to the bus as :1.42 that passes /StatusNotifierItem is recorded as
  // :1.42/StatusNotifierItem; a name without a leading slash is kept as given.
  if (!name.empty() && name[0] == '/') name = std::string(sd_bus_message_get_sender(m)) + name;
  items.push_back(name);
  std::printf("registered %s\n", name.c_str());
  std::fflush(stdout);
  sd_bus_emit_signal(sd_bus_message_get_bus(m), "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                     "StatusNotifierItemRegistered", "s", name.c_str());
  return sd_bus_reply_method_return(m, "");
}

int RegisterHost(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, ""); }

// r holds the first failure, so later appends are skipped and that error is returned. With no
// items the answer is an empty array.
int Items(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  int r = sd_bus_message_open_container(reply, 'a', "s");
  for (const std::string& item : items)
    if (r >= 0) r = sd_bus_message_append(reply, "s", item.c_str());
  return r < 0 ? r : sd_bus_message_close_container(reply);
}

int HostRegistered(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "b", 1);
}

int Version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "i", 0);
}

const sd_bus_vtable Watcher[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", RegisterItem, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("RegisterStatusNotifierHost", "s", "", RegisterHost, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("RegisteredStatusNotifierItems", "as", Items, 0, 0),
    SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", HostRegistered, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("ProtocolVersion", "i", Version, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_SIGNAL("StatusNotifierItemRegistered", "s", 0),
    SD_BUS_SIGNAL("StatusNotifierItemUnregistered", "s", 0),
    SD_BUS_SIGNAL("StatusNotifierHostRegistered", "", 0),
    SD_BUS_VTABLE_END};

}  // namespace

int main() {
  sd_bus* bus = nullptr;
  sd_bus_slot* slot = nullptr;
  // The object is added before the name is requested, so a client that reacts to the name's
  // appearance already finds the interface behind it.
  if (sd_bus_open_user(&bus) < 0 ||
      sd_bus_add_object_vtable(bus, &slot, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", Watcher,
                               nullptr) < 0 ||
      sd_bus_request_name(bus, "org.kde.StatusNotifierWatcher", 0) < 0) {
    std::fprintf(stderr, "quorvane_sni_watcher: cannot take the watcher's name on the session bus\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    // A positive result means that work was done and more may be queued, so the loop waits,
    // without a timeout, only after a 0.
    const int r = sd_bus_process(bus, nullptr);
    if (r < 0) return 1;
    if (r > 0) continue;
    if (sd_bus_wait(bus, UINT64_MAX) < 0) return 1;
  }
}
