/*
 * Follows the hot keys through a recording: a confirmed settings dialog hands them to the service,
 * the menu and the options, a pressed key acts according to the recorder's state, and a stop lets
 * them go. Key presses are played by calling OnHotKey on the bar directly. Whether a box comes
 * before or after its action is found by sampling the recorder's state inside the view's onBox.
 * CreateBar makes a new view, so hooks must be set again after it, while the fake service and its
 * records carry on.
 */
#include <gtest/gtest.h>

#include "app/BarFixture.h"

namespace quorvane::test {
namespace {

class HotKeysTest : public BarFixture {
 protected:
  // Every box shown, with the recorder's state at the moment it showed.
  void WatchBoxes() {
    view->onBox = [this](const ShownBox& box) { seen.push_back({box.text, State()}); };
  }
  struct Seen {
    std::string text;
    RecorderState state;
  };
  // Outlives CreateBar, unlike the hook that fills it, so tests that loop over rows clear it
  // themselves.
  std::vector<Seen> seen;
};

TEST_F(HotKeysTest, RegisteredAtAConfirmedStartForTheirActions) {
  const HotKey ctrlShiftF9{0xFFC6, HotKey::Control | HotKey::Shift}, altS{'s', HotKey::Alt};
  StartWith([&](FakeSetView& d) { d.hotKeys = {ctrlShiftF9, {}, altS}; });
  ASSERT_EQ(hotKeys.registered.size(), 3u);
  EXPECT_EQ(hotKeys.registered[0].action, HotKeyAction::Start);
  EXPECT_EQ(hotKeys.registered[0].key, ctrlShiftF9);
  EXPECT_EQ(hotKeys.registered[1].action, HotKeyAction::Pause);
  EXPECT_FALSE(hotKeys.registered[1].key.IsSet());  // no key is registered all the same
  EXPECT_EQ(hotKeys.registered[2].action, HotKeyAction::Stop);
  EXPECT_EQ(hotKeys.registered[2].key, altS);
  // The menu shows them beside the items, the options keep them.
  EXPECT_EQ(view->menuKeys[BarCommand::Start], ctrlShiftF9);
  EXPECT_EQ(view->menuKeys[BarCommand::Stop], altS);
  EXPECT_EQ(bar->Options().StartHotKey, ctrlShiftF9);
  EXPECT_EQ(bar->Options().StopHotKey, altS);
  EXPECT_EQ(HotKeyText(ctrlShiftF9), "Shift+Ctrl+F9");
}

// Keys another program holds are named in one warning before the recording, and the menu leaves
// them out; a key left empty is no refusal.
TEST_F(HotKeysTest, RefusedKeysAreNamedInOneWarningAndLeftOutOfTheMenu) {
  const HotKey altS{'s', HotKey::Alt};
  struct Row {
    std::set<HotKeyAction> held;
    std::vector<std::string> boxes;
  };
  const Row rows[] = {
      {{}, {}},
      {{HotKeyAction::Start}, {"热键 Ctrl+F1 已被其它程序占用,本次录像不能使用。\t"}},
      {{HotKeyAction::Start, HotKeyAction::Pause, HotKeyAction::Stop},
       {"热键 Ctrl+F1、Alt+S 已被其它程序占用,本次录像不能使用。\t"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.held.size());
    CreateBar();
    hotKeys.heldElsewhere = row.held;
    WatchBoxes();
    StartWith([&](FakeSetView& d) { d.hotKeys = {CtrlF1, {}, altS}; });
    std::vector<std::string> texts;
    for (const Seen& s : seen) {
      texts.push_back(s.text);
      EXPECT_EQ(s.state, RecorderState::Idle) << "the warning comes before the recording";
    }
    EXPECT_EQ(texts, row.boxes);
    if (!row.boxes.empty()) {
      EXPECT_EQ(view->boxes[0].kind, MessageKind::Warning);
    }
    EXPECT_EQ(State(), RecorderState::Recording);
    EXPECT_EQ(view->menuKeys[BarCommand::Start], row.held.count(HotKeyAction::Start) ? HotKey{} : CtrlF1);
    EXPECT_EQ(view->menuKeys[BarCommand::Stop], row.held.count(HotKeyAction::Stop) ? HotKey{} : altS);
    EXPECT_EQ(bar->Options().StartHotKey, CtrlF1) << "the options keep the chosen keys";
    bar->OnStop();
    seen.clear();
  }
}

TEST_F(HotKeysTest, EveryStopLetsThemGoAndClearsTheMenu) {
  StartWithHotKeys();
  // Drops what the start logged. The exact comparison below then also shows that OnStop, unlike
  // the Stop key with its prompt on, shows no box.
  view->log.clear();
  bar->OnStop();
  EXPECT_EQ(hotKeys.unregistered,
            (std::vector<HotKeyAction>{HotKeyAction::Start, HotKeyAction::Pause, HotKeyAction::Stop}));
  EXPECT_TRUE(hotKeys.live.empty());
  EXPECT_EQ(view->log, (std::vector<std::string>{"menu key 1=", "menu key 3=", "menu key 2="}));
  // live was empty a moment ago, so the three entries come from this second start and are not left
  // over from the first.
  StartWithHotKeys();
  EXPECT_EQ(hotKeys.live.size(), 3u);
}

TEST_F(HotKeysTest, MatrixOfKeysByStateWithPromptsInOrder) {
  constexpr HotKeyAction StartKey = HotKeyAction::Start, PauseKey = HotKeyAction::Pause, StopKey = HotKeyAction::Stop;
  // An empty value means that no button was shown pressed, since each row resets the view's
  // pressed after its setup.
  const std::optional<BarButton> unchanged, start = BarButton::Start, pause = BarButton::Pause, stop = BarButton::Stop;
  // stateAtPrompt tells a prompt before its action from one after it: the Start key's prompt is
  // seen while still Paused and Recording follows, the Pause key's only once Paused is reached.
  // Rows without prompts leave it at {}, where nothing reads it.
  struct Row {
    RecorderState from;
    HotKeyAction key;
    RecorderState to;
    std::optional<BarButton> pressed;
    std::vector<std::string> prompts;
    RecorderState stateAtPrompt;
  };
  // Only the beginning of the text: the path and the readouts follow it, so the loop compares just
  // a prefix of the expected length.
  const std::string stopPrompt = "屏幕录像已经停止\t\r\r文件路径: ";
  const std::vector<Row> rows = {
      {RecorderState::Recording, StartKey, RecorderState::Recording, unchanged, {}, {}},
      {RecorderState::Recording, PauseKey, RecorderState::Paused, pause, {"屏幕录像已经暂停\t"}, RecorderState::Paused},
      {RecorderState::Recording, StopKey, RecorderState::Idle, stop, {stopPrompt}, RecorderState::Idle},
      {RecorderState::Paused,
       StartKey,
       RecorderState::Recording,
       start,
       {"点击确定按钮开始屏幕录像\t"},
       RecorderState::Paused},
      {RecorderState::Paused, PauseKey, RecorderState::Paused, unchanged, {}, {}},
      {RecorderState::Paused, StopKey, RecorderState::Idle, stop, {stopPrompt}, RecorderState::Idle},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "from " << int(row.from) << " key " << int(row.key));
    CreateBar();
    StartWithHotKeys();
    if (row.from == RecorderState::Paused) bar->OnPause();
    view->pressed.reset();
    seen.clear();
    WatchBoxes();
    bar->OnHotKey(row.key);
    EXPECT_EQ(State(), row.to);
    EXPECT_EQ(view->pressed, row.pressed);
    ASSERT_EQ(seen.size(), row.prompts.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].text.substr(0, row.prompts[i].size()), row.prompts[i]);
      EXPECT_EQ(seen[i].state, row.stateAtPrompt) << "prompt before or after its action";
      // boxes also holds what was shown before WatchBoxes, so this index matches seen only as long
      // as the setup shows no box.
      EXPECT_EQ(view->boxes[i].caption, "Quorvane");
      EXPECT_EQ(view->boxes[i].kind, MessageKind::Information);
      EXPECT_TRUE(view->boxes[i].onTop);
    }
    bar->OnStop();
  }
}

TEST_F(HotKeysTest, PromptsOffShowNothing) {
  StartWith([](FakeSetView& d) {
    d.hotKeys = {CtrlF1, CtrlF2, CtrlF3};
    d.checked[size_t(DialogOption::PromptBeforeStart)] = false;
    d.checked[size_t(DialogOption::PromptAfterPause)] = false;
    d.checked[size_t(DialogOption::PromptAfterStop)] = false;
  });
  // Pause, Start and Stop in this order pass each of the three prompts switched off above, so one
  // look at boxes at the end covers them all.
  bar->OnHotKey(HotKeyAction::Pause);
  bar->OnHotKey(HotKeyAction::Start);
  EXPECT_EQ(State(), RecorderState::Recording);
  bar->OnHotKey(HotKeyAction::Stop);
  EXPECT_EQ(State(), RecorderState::Idle);
  EXPECT_TRUE(view->boxes.empty());
}

TEST_F(HotKeysTest, StopPromptShowsPathAndFinalReadouts) {
  StartWithHotKeys();
  bar->OnFrameTimer();
  clock.Advance(1000);
  screen.FillRect(0, 0, 64, 10, 0xFFFFFF);
  bar->OnFrameTimer();
  const std::string path = bar->GetRecorder().OutputPath();
  bar->OnHotKey(HotKeyAction::Stop);
  ASSERT_EQ(view->boxes.size(), 1u);
  EXPECT_EQ(view->boxes[0].text, "屏幕录像已经停止\t\r\r文件路径: " + path + "\t\r文件大小: " + view->sizeText +
                                     "\t\r录像时长: " + view->timeText + "\t");
  EXPECT_NE(view->sizeText, "0KB") << "the readouts of the last frame";
}

// Unregistering does not call back a key press already queued, so OnHotKey itself has to ignore
// keys once the recorder is idle. This matters most for Start, as a start from idle would open the
// settings dialog.
TEST_F(HotKeysTest, AMessageQueuedBeforeTheStopIsDropped) {
  StartWithHotKeys();
  bar->OnHotKey(HotKeyAction::Stop);
  ASSERT_EQ(State(), RecorderState::Idle);
  // The Stop key has left its own prompt and button behind; both are cleared so that only the late
  // keys can show up below.
  view->boxes.clear();
  view->pressed.reset();
  view->prepareDialog = [](FakeSetView&) { ADD_FAILURE() << "no dialog for a late key"; };
  for (HotKeyAction action : {HotKeyAction::Stop, HotKeyAction::Pause, HotKeyAction::Start}) bar->OnHotKey(action);
  EXPECT_TRUE(view->boxes.empty());
  EXPECT_FALSE(view->pressed.has_value());
}

TEST_F(HotKeysTest, AStopDuringTheStartPromptCancelsTheResume) {
  StartWithHotKeys();
  bar->OnPause();
  // The prompt's loop handles the Stop key before the user answers the start prompt.
  view->onBox = [this](const ShownBox& box) {
    // The stop shows a box of its own, which comes back into this callback; comparing the text
    // keeps that one from sending another Stop.
    if (box.text == BarController::StartPrompt) bar->OnHotKey(HotKeyAction::Stop);
  };
  // The outer Start is still waiting on its prompt when the recorder goes idle. Going on as a
  // fresh start would open the dialog, which this hook turns into a failure.
  view->prepareDialog = [](FakeSetView&) { ADD_FAILURE() << "no dialog after the stop"; };
  bar->OnHotKey(HotKeyAction::Start);
  EXPECT_EQ(State(), RecorderState::Idle);
}

}  // namespace
}  // namespace quorvane::test
