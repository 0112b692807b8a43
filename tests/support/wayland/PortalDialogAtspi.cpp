// What the GNOME portal's screen cast dialog shows, read through the accessibility bus (AT-SPI,
// which GTK serves): a test types into the real dialog only what its state calls for, instead
// of a sequence that a list not yet filled, or a key not yet taken, would throw off. It reads
// lines "state" and answers each with one line
//
//   page PAGE rows R selected S share SENSITIVE focus WHAT [ID]
//
// PAGE the page that shows where the dialog offers kinds of source on tabs: screen ("Entire
// Screen"), window ("Single Window") or other; only where it has no tabs (monitors alone), none
// with no dialog. R the rows of that page's list, S how many are selected, SENSITIVE 1 when Share
// can be pressed. WHAT the widget with the keyboard focus: row, share, cancel, tab-screen,
// tab-window, tab-other, other or none; ID names that widget (its object on the bus), so that
// every move of the focus changes the line, also between two widgets of one kind. No dialog
// gives "page none rows 0 selected 0 share 0 focus none". A line is answered once two readings
// of the dialog in a row agree, so none is caught halfway through a key. "tree" answers with the
// dialog's widgets, one a line, then "end" (for a failure's message). "ready" comes once the bus
// answers.
#include <systemd/sd-bus.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* Accessible = "org.a11y.atspi.Accessible";
constexpr int StateChecked = 4, StateFocused = 12, StateSelected = 23, StateSensitive = 24;
constexpr uint32_t RelationControllerFor = 3;  // a tab's relation to the page it brings up
constexpr int MostReadings = 100;              // before answering with the last one anyway

int Fail(const char* what, int r, const sd_bus_error* error) {
  std::fprintf(stderr, "quorvane_portal_dialog: %s: %s\n", what,
               error && error->message ? error->message : std::strerror(-r));
  return 1;
}

using Node = std::pair<std::string, std::string>;  // bus name, object path

using Reply = std::unique_ptr<sd_bus_message, sd_bus_message* (*)(sd_bus_message*)>;

// The answer to one of Accessible's methods without arguments; empty when the object has gone
// meanwhile.
Reply Call(sd_bus* bus, const Node& node, const char* method) {
  sd_bus_message* reply = nullptr;
  if (sd_bus_call_method(bus, node.first.c_str(), node.second.c_str(), Accessible, method, nullptr, &reply, "") < 0)
    reply = nullptr;
  return Reply(reply, sd_bus_message_unref);
}

std::vector<Node> Children(sd_bus* bus, const Node& node) {
  std::vector<Node> children;
  const Reply reply = Call(bus, node, "GetChildren");
  if (reply && sd_bus_message_enter_container(reply.get(), 'a', "(so)") >= 0) {
    const char *name = nullptr, *path = nullptr;
    while (sd_bus_message_read(reply.get(), "(so)", &name, &path) > 0) children.emplace_back(name, path);
  }
  return children;
}

std::string Role(sd_bus* bus, const Node& node) {
  const Reply reply = Call(bus, node, "GetRoleName");
  const char* s = nullptr;
  if (reply && sd_bus_message_read(reply.get(), "s", &s) > 0) return s;
  return {};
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
  const Reply reply = Call(bus, node, "GetState");
  uint64_t states = 0;
  if (reply && sd_bus_message_enter_container(reply.get(), 'a', "u") >= 0) {
    uint32_t word = 0;
    for (int i = 0; i < 2 && sd_bus_message_read(reply.get(), "u", &word) > 0; ++i)
      states |= uint64_t{word} << (32 * i);
  }
  return states;
}

// The objects `node` stands in relation `type` to.
std::vector<Node> Related(sd_bus* bus, const Node& node, uint32_t type) {
  std::vector<Node> targets;
  const Reply reply = Call(bus, node, "GetRelationSet");
  if (!reply || sd_bus_message_enter_container(reply.get(), 'a', "(ua(so))") <= 0) return targets;
  while (sd_bus_message_enter_container(reply.get(), 'r', "ua(so)") > 0) {
    uint32_t relation = 0;
    if (sd_bus_message_read(reply.get(), "u", &relation) <= 0 ||
        sd_bus_message_enter_container(reply.get(), 'a', "(so)") <= 0)
      break;
    const char *name = nullptr, *path = nullptr;
    while (sd_bus_message_read(reply.get(), "(so)", &name, &path) > 0)
      if (relation == type) targets.emplace_back(name, path);
    sd_bus_message_exit_container(reply.get());
    sd_bus_message_exit_container(reply.get());
  }
  return targets;
}

bool Has(uint64_t states, int state) { return states >> state & 1; }

// The page a tab brings up, by the title the portal gives it.
std::string PageOfTab(const std::string& title) {
  if (title == "Entire Screen") return "screen";
  if (title == "Single Window") return "window";
  return "other";
}

// The last part of an object's path: the widget's name on the bus.
std::string Id(const std::string& path) { return path.substr(path.rfind('/') + 1); }

struct Row {
  std::string path;
  bool selected = false;
};

struct Tab {
  std::string page;
  bool selected = false;
  std::vector<Node> pages;  // what it brings up
};

struct DialogWidgets {
  std::vector<Row> rows;  // of every list, shown or not
  std::vector<Tab> tabs;
  bool shareSensitive = false;
  std::string focus = "none", focusPath;
};

void Walk(sd_bus* bus, const Node& node, DialogWidgets& dialog) {
  const std::string role = Role(bus, node);
  const uint64_t states = States(bus, node);
  const std::string name = Name(bus, node);
  std::string kind = "other";
  if (role == "list item") {
    dialog.rows.push_back({node.second, Has(states, StateSelected)});
    kind = "row";
  } else if (role == "tab") {
    dialog.tabs.push_back({PageOfTab(name), Has(states, StateSelected), Related(bus, node, RelationControllerFor)});
    kind = "tab-" + dialog.tabs.back().page;
  } else if (role == "button" && name.find("Share") != std::string::npos) {
    dialog.shareSensitive = Has(states, StateSensitive);
    kind = "share";
  } else if (role == "button" && name.find("Cancel") != std::string::npos) {
    kind = "cancel";
  }
  if (Has(states, StateFocused)) dialog.focus = kind, dialog.focusPath = node.second;
  for (const Node& child : Children(bus, node)) Walk(bus, child, dialog);
}

// The paths of the rows below `node`.
void RowsBelow(sd_bus* bus, const Node& node, std::vector<std::string>& rows) {
  if (Role(bus, node) == "list item") rows.push_back(node.second);
  for (const Node& child : Children(bus, node)) RowsBelow(bus, child, rows);
}

std::vector<Node> DialogApps(sd_bus* bus) {
  std::vector<Node> apps;
  for (const Node& app : Children(bus, {"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"}))
    if (Name(bus, app) == "xdg-desktop-portal-gnome") apps.push_back(app);
  return apps;
}

std::string ReadState(sd_bus* bus) {
  DialogWidgets dialog;
  bool any = false;
  for (const Node& app : DialogApps(bus)) {
    for (const Node& window : Children(bus, app)) Walk(bus, window, dialog), any = true;
  }
  std::string page = any ? "only" : "none";
  std::vector<Row> shown = dialog.rows;
  if (!dialog.tabs.empty()) {
    // The rows of the page that the selected tab brought up; the other pages' rows stay on the
    // bus while hidden.
    page = "none";
    shown.clear();
    for (const Tab& tab : dialog.tabs) {
      if (!tab.selected) continue;
      page = tab.page;
      std::vector<std::string> paths;
      for (const Node& panel : tab.pages) RowsBelow(bus, panel, paths);
      for (const Row& row : dialog.rows)
        for (const std::string& path : paths)
          if (row.path == path) shown.push_back(row);
    }
  }
  int selected = 0;
  for (const Row& row : shown) selected += row.selected;
  std::string line = "page " + page + " rows " + std::to_string(shown.size()) + " selected " +
                     std::to_string(selected) + " share " + (dialog.shareSensitive ? "1" : "0") + " focus " +
                     dialog.focus;
  if (!dialog.focusPath.empty()) line += " " + Id(dialog.focusPath);
  return line;
}

void PrintTree(sd_bus* bus, const Node& node, int depth) {
  const uint64_t states = States(bus, node);
  std::printf("%*s%s '%s'%s%s%s%s\n", depth * 2, "", Role(bus, node).c_str(), Name(bus, node).c_str(),
              Has(states, StateFocused) ? " focused" : "", Has(states, StateSelected) ? " selected" : "",
              Has(states, StateChecked) ? " checked" : "", Has(states, StateSensitive) ? "" : " insensitive");
  for (const Node& child : Children(bus, node)) PrintTree(bus, child, depth + 1);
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
    if (std::strncmp(line, "state", 5) == 0) {
      // The dialog may change between the calls of one reading (a key taken meanwhile): two
      // readings that agree saw it still.
      std::string state = ReadState(bus);
      for (int i = 1; i < MostReadings; ++i) {
        std::string again = ReadState(bus);
        if (again == state) break;
        state = std::move(again);
      }
      std::printf("%s\n", state.c_str());
    } else if (std::strncmp(line, "tree", 4) == 0) {
      for (const Node& app : DialogApps(bus)) PrintTree(bus, app, 0);
      std::printf("end\n");
    } else {
      std::fprintf(stderr, "quorvane_portal_dialog: not understood: %s", line);
      continue;
    }
    std::fflush(stdout);
  }
  sd_bus_unref(bus);
  sd_bus_unref(session);
  return 0;
}
