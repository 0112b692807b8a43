// Hot keys through the global shortcuts portal, against a fake portal on the private session bus
// that the test runner starts (dbus-run-session).
#include "platform/wayland/GlobalShortcutsPortal.h"
#include "platform/wayland/ServePortal.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <stdexcept>

#include "platform/wayland/FakeShortcutsPortal.h"

namespace quorvane {
namespace {

using test::ServeUntil;

// The modifiers come out as CTRL, ALT, SHIFT in whatever order they were combined. A key of 0
// gives an empty trigger even with a modifier set.
TEST(GlobalShortcutsPortal, TriggersInThePortalsKeySyntax) {
  const struct {
    HotKey key;
    const char* trigger;
  } cases[] = {
      {{XKB_KEY_F9, HotKey::Control | HotKey::Alt}, "CTRL+ALT+F9"},
      {{XKB_KEY_F11, HotKey::Shift | HotKey::Control}, "CTRL+SHIFT+F11"},
      {{XKB_KEY_r, HotKey::Alt | HotKey::Shift | HotKey::Control}, "CTRL+ALT+SHIFT+r"},
      {{XKB_KEY_Pause, 0}, "Pause"},
      {{0, HotKey::Control}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GlobalShortcutsPortal::Trigger(c.key), c.trigger) << c.trigger;
}

TEST(GlobalShortcutsPortal, BindsTheThreeShortcutsOnceWithTheConfiguredKeys) {
  FakeShortcutsPortal fake(true);
  std::vector<std::string> said;
  {
    // The inner block ends the portal's life before the last check, while the fake still runs to
    // answer its Close.
    GlobalShortcutsPortal portal([&](const std::string& line) { said.push_back(line); });
    EXPECT_TRUE(portal.Register(HotKeyAction::Start, {XKB_KEY_F9, HotKey::Control | HotKey::Alt}));
    EXPECT_TRUE(portal.Register(HotKeyAction::Pause, {XKB_KEY_F10, HotKey::Control | HotKey::Alt}));
    EXPECT_TRUE(portal.Register(HotKeyAction::Stop, {XKB_KEY_F11, HotKey::Control | HotKey::Shift}));
    // Waits for the report, not for the fake's record: the report needs the Response, which is
    // sent after the binding is recorded, so both can be checked below.
    ASSERT_TRUE(ServeUntil(portal, [&] { return !said.empty(); }));

    const auto bindings = fake.Bindings();
    ASSERT_EQ(bindings.size(), 1u);  // the three registrations go out as one binding
    ASSERT_EQ(bindings[0].size(), 3u);
    const char* expected[][2] = {{"start", "CTRL+ALT+F9"}, {"pause", "CTRL+ALT+F10"}, {"stop", "CTRL+SHIFT+F11"}};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(bindings[0][i].id, expected[i][0]);
      EXPECT_EQ(bindings[0][i].trigger, expected[i][1]);
      EXPECT_FALSE(bindings[0][i].description.empty());
    }
    // The fake hands back each preferred trigger as the bound key, so the report repeats the
    // portal syntax.
    EXPECT_EQ(said[0], "the desktop bound the hot keys: start CTRL+ALT+F9, pause CTRL+ALT+F10, stop CTRL+SHIFT+F11");

    // The next recording registers the same keys again: nothing new is asked of the desktop.
    for (HotKeyAction action : AllHotKeyActions) portal.Unregister(action);
    portal.Register(HotKeyAction::Start, {XKB_KEY_F9, HotKey::Control | HotKey::Alt});
    portal.Register(HotKeyAction::Pause, {XKB_KEY_F10, HotKey::Control | HotKey::Alt});
    portal.Register(HotKeyAction::Stop, {XKB_KEY_F11, HotKey::Control | HotKey::Shift});
    // Changed keys are sent again.
    portal.Register(HotKeyAction::Pause, {XKB_KEY_F12, 0});
    // The unchanged keys and the new pause key together add a single report. A third one arriving
    // in the same round would miss the equality and fail after the timeout.
    ASSERT_TRUE(ServeUntil(portal, [&] { return said.size() == 2; }));
    ASSERT_EQ(fake.Bindings().size(), 2u);
    // Second binding, second shortcut: pause keeps its place in the list.
    EXPECT_EQ(fake.Bindings()[1][1].trigger, "F12");
  }
  // Checked without waiting, so the portal's destructor must not return before the fake has
  // handled Close.
  EXPECT_TRUE(fake.SessionClosed());
}

TEST(GlobalShortcutsPortal, ActivationsReachTheHandlerOnlyForRegisteredActions) {
  FakeShortcutsPortal fake(true);
  GlobalShortcutsPortal portal(nullptr);
  std::vector<HotKeyAction> received;
  portal.SetHandler([&](HotKeyAction action) { received.push_back(action); });
  portal.Register(HotKeyAction::Start, {XKB_KEY_F9, HotKey::Control});
  portal.Register(HotKeyAction::Pause, {XKB_KEY_F10, HotKey::Control});
  portal.Register(HotKeyAction::Stop, {XKB_KEY_F11, HotKey::Control});
  // With no report callback, the fake's record shows that the session exists, which Activate
  // needs.
  ASSERT_TRUE(ServeUntil(portal, [&] { return fake.Bindings().size() == 1; }));

  fake.Activate("pause");
  ASSERT_TRUE(ServeUntil(portal, [&] { return received.size() == 1; }));
  EXPECT_EQ(received[0], HotKeyAction::Pause);

  // After a stop the binding stays with the desktop, but the key does nothing here; an unknown
  // id neither.
  portal.Unregister(HotKeyAction::Stop);
  // The two ids to be ignored go first. Signals keep their order, so when "start" arrives the
  // others have been dealt with, and a wrongly delivered stop would sit at received[1].
  fake.Activate("stop");
  fake.Activate("record");
  fake.Activate("start");
  ASSERT_TRUE(ServeUntil(portal, [&] { return received.size() == 2; }));
  EXPECT_EQ(received[1], HotKeyAction::Start);
}

TEST(GlobalShortcutsPortal, APortalWithoutTheInterfaceIsRefusedWithTheReason) {
  // The name is owned and the object exists, so the refusal comes from the absent interface and
  // not from an absent portal.
  FakeShortcutsPortal fake(false);
  try {
    GlobalShortcutsPortal portal(nullptr);
    FAIL() << "a portal without global shortcuts was taken";
  } catch (const std::runtime_error& e) {
    // Matches a fragment, leaving the rest of the message free to change.
    EXPECT_NE(std::string(e.what()).find("offers no global shortcuts"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace quorvane
