// Hot keys through a real desktop's global shortcuts portal: KWin with the KDE portal backend,
// started by tests/support/run-with-kwin.sh. A shortcut is pressed through KDE's global shortcuts
// daemon (org.kde.kglobalaccel, inside KWin), which is what a key press there ends in.
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <string>
#include <vector>

#include "platform/wayland/GlobalShortcutsPortal.h"
#include "platform/wayland/ServePortal.h"

namespace quorvane {
namespace {

constexpr const char* Daemon = "org.kde.kglobalaccel";

using test::ServeUntil;

// The daemon's components, as object paths.
std::vector<std::string> Components(sd_bus* bus) {
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  std::vector<std::string> paths;
  if (sd_bus_call_method(bus, Daemon, "/kglobalaccel", "org.kde.KGlobalAccel", "allComponents", &error, &reply, "") >=
          0 &&
      sd_bus_message_enter_container(reply, 'a', "o") >= 0) {
    const char* path = nullptr;
    while (sd_bus_message_read(reply, "o", &path) > 0) paths.emplace_back(path);
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return paths;
}

// Whether `line` reports every one of `bound` ("start Ctrl+Alt+F9"); the desktop lists them in an
// order of its own.
void ExpectBound(const std::string& line, const std::vector<std::string>& bound) {
  const std::string lead = "the desktop bound the hot keys: ";
  ASSERT_EQ(line.rfind(lead, 0), 0u) << line;
  std::string rest = line.substr(lead.size());
  size_t count = 1;
  for (char c : rest) count += c == ',';
  EXPECT_EQ(count, bound.size()) << line;
  for (const std::string& entry : bound) EXPECT_NE(rest.find(entry), std::string::npos) << line << " lacks " << entry;
}

// Presses `id` in every component the portal made for this program's sessions; the portal tells
// only the session that owns it. False if the daemon refuses.
bool Press(const std::string& id) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return false;
  bool pressed = false;
  for (const std::string& path : Components(bus)) {
    if (path.rfind("/component/quorvane", 0) != 0) continue;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int r = sd_bus_call_method(bus, Daemon, path.c_str(), "org.kde.kglobalaccel.Component", "invokeShortcut",
                                     &error, nullptr, "s", id.c_str());
    EXPECT_GE(r, 0) << path << ": " << (error.message ? error.message : "");
    pressed = pressed || r >= 0;
    sd_bus_error_free(&error);
  }
  sd_bus_flush_close_unref(bus);
  return pressed;
}

TEST(GlobalShortcutsKWin, BindsThePreferredKeysAndAPressReachesTheHandler) {
  std::vector<std::string> said;
  GlobalShortcutsPortal portal([&](const std::string& line) { said.push_back(line); });
  std::vector<HotKeyAction> received;
  portal.SetHandler([&](HotKeyAction action) { received.push_back(action); });
  ASSERT_TRUE(portal.Register(HotKeyAction::Start, {XKB_KEY_F9, HotKey::Control | HotKey::Alt}));
  ASSERT_TRUE(portal.Register(HotKeyAction::Pause, {XKB_KEY_F10, HotKey::Control | HotKey::Alt}));
  ASSERT_TRUE(portal.Register(HotKeyAction::Stop, {XKB_KEY_F11, HotKey::Control | HotKey::Shift}));
  ASSERT_TRUE(ServeUntil(portal, [&] { return !said.empty(); }));
  // The keys in the desktop's own words.
  ExpectBound(said[0], {"start Ctrl+Alt+F9", "pause Ctrl+Alt+F10", "stop Ctrl+Shift+F11"});

  ASSERT_TRUE(Press("pause"));
  ASSERT_TRUE(ServeUntil(portal, [&] { return !received.empty(); }));
  EXPECT_EQ(received, std::vector<HotKeyAction>{HotKeyAction::Pause});

  // Another key for one action: the desktop binds it, and the shortcuts still work.
  ASSERT_TRUE(portal.Register(HotKeyAction::Stop, {XKB_KEY_F12, 0}));
  ASSERT_TRUE(ServeUntil(portal, [&] { return said.size() == 2; }));
  ExpectBound(said[1], {"start Ctrl+Alt+F9", "pause Ctrl+Alt+F10", "stop F12"});
  ASSERT_TRUE(Press("stop"));
  ASSERT_TRUE(ServeUntil(portal, [&] { return received.size() == 2; }));
  EXPECT_EQ(received[1], HotKeyAction::Stop);
}

}  // namespace
}  // namespace quorvane
