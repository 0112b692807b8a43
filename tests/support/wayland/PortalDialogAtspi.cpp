// What the GNOME portal's screen cast dialog shows, read through the accessibility bus (AT-SPI,
// which GTK serves): a test types into the real dialog only what its state calls for, instead
// of a sequence that a list not yet filled, or a key not yet taken, would throw off. It reads
// lines "state" and answers each with one line
//
//   rows R selected S share SENSITIVE focus WHAT
//
// R the rows of the dialog's list, S how many are selected, SENSITIVE 1 when Share can be
// pressed, WHAT the widget with the keyboard focus: row, share, cancel, other or none. No dialog
// gives "rows 0 selected 0 share 0 focus none". "ready" comes once the bus answers.
#include <systemd/sd-bus.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* Accessible = "org.a11y.atspi.Accessible";
constexpr int StateFocused = 12, StateSelected = 23, StateSensitive = 24;

int Fail(const char* what, int r, const sd_bus_error* error) {
  std::fprintf(stderr, "quorvane_portal_dialog: %s: %s\n", what,
               error && error->message ? error->message : std::strerror(-r));
  return 1;
}

struct DialogState {
  int rows = 0, selected = 0;
  bool shareSensitive = false;
  std::string focus = "none";
};

using Node = std::pair<std::string, std::string>;  // bus name, object path

std::vector<Node> Children(sd_bus* bus, const Node& node) {
  std::vector<Node> children;
  sd_bus_message* reply = nullptr;
  if (sd_bus_call_method(bus, node.first.c_str(), node.second.c_str(), Accessible, "GetChildren", nullptr, &reply, "") <
      0)
    return children;  // gone meanwhile
  if (sd_bus_message_enter_container(reply, 'a', "(so)") >= 0) {
    const char *name = nullptr, *path = nullptr;
    while (sd_bus_message_read(reply, "(so)", &name, &path) > 0) children.emplace_back(name, path);
  }
  sd_bus_message_unref(reply);
  return children;
}

std::string Text(sd_bus* bus, const Node& node, const char* method) {
  sd_bus_message* reply = nullptr;
  std::string text;
  const char* s = nullptr;
  if (sd_bus_call_method(bus, node.first.c_str(), node.second.c_str(), Accessible, method, nullptr, &reply, "") >= 0 &&
      sd_bus_message_read(reply, "s", &s) > 0)
    text = s;
  sd_bus_message_unref(reply);
  return text;
}

std::string Name(sd_bus* bus, const Node& node) {
  char* name = nullptr;
  std::string text;
  if (sd_bus_get_property_string(bus, node.first.c_str(), node.second.c_str(), Accessible, "Name", nullptr, &name) >= 0)
    text = name;
  free(name);
  return text;
}

uint64_t States(sd_bus* bus, const Node& node) {
  sd_bus_message* reply = nullptr;
  uint64_t states = 0;
  if (sd_bus_call_method(bus, node.first.c_str(), node.second.c_str(), Accessible, "GetState", nullptr, &reply, "") >=
          0 &&
      sd_bus_message_enter_container(reply, 'a', "u") >= 0) {
    uint32_t word = 0;
    for (int i = 0; i < 2 && sd_bus_message_read(reply, "u", &word) > 0; ++i) states |= uint64_t{word} << (32 * i);
  }
  sd_bus_message_unref(reply);
  return states;
}

void Walk(sd_bus* bus, const Node& node, DialogState& state) {
  const std::string role = Text(bus, node, "GetRoleName");
  const uint64_t states = States(bus, node);
  const bool focused = states >> StateFocused & 1;
  const std::string name = Name(bus, node);
  if (role == "list item") {
    ++state.rows;
    if (states >> StateSelected & 1) ++state.selected;
    if (focused) state.focus = "row";
  } else if (role == "button" && name.find("Share") != std::string::npos) {
    state.shareSensitive = states >> StateSensitive & 1;
    if (focused) state.focus = "share";
  } else if (focused) {
    state.focus = role == "button" && name.find("Cancel") != std::string::npos ? "cancel" : "other";
  }
  for (const Node& child : Children(bus, node)) Walk(bus, child, state);
}

}  // namespace

int main() {
  sd_bus* session = nullptr;
  int r = sd_bus_open_user(&session);
  if (r < 0) return Fail("no session bus", r, nullptr);
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  r = sd_bus_call_method(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", &error, &reply, "");
  if (r < 0) return Fail("org.a11y.Bus.GetAddress", r, &error);
  const char* address = nullptr;
  if ((r = sd_bus_message_read(reply, "s", &address)) < 0) return Fail("GetAddress's answer", r, nullptr);
  sd_bus* bus = nullptr;
  if ((r = sd_bus_new(&bus)) < 0 || (r = sd_bus_set_address(bus, address)) < 0 ||
      (r = sd_bus_set_bus_client(bus, 1)) < 0 || (r = sd_bus_start(bus)) < 0)
    return Fail("the accessibility bus", r, nullptr);
  sd_bus_message_unref(reply);
  std::printf("ready\n");
  std::fflush(stdout);

  char line[64];
  while (std::fgets(line, sizeof line, stdin)) {
    if (std::strncmp(line, "state", 5) != 0) {
      std::fprintf(stderr, "quorvane_portal_dialog: not understood: %s", line);
      continue;
    }
    DialogState state;
    for (const Node& app : Children(bus, {"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"}))
      if (Name(bus, app) == "xdg-desktop-portal-gnome") Walk(bus, app, state);
    std::printf("rows %d selected %d share %d focus %s\n", state.rows, state.selected, state.shareSensitive ? 1 : 0,
                state.focus.c_str());
    std::fflush(stdout);
  }
  sd_bus_unref(bus);
  sd_bus_unref(session);
  return 0;
}
