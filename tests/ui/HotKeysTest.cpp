/*
 * Follows the hotkeys through a whole bar: the dialog's fields are registered at a start, WMHotKey
 * plays a key press by its id, and a stop releases the ids and clears the menu's shortcuts. The
 * ids are read from the bar, since a press is identified by nothing else. Boxes are checked
 * together with the recorder's state, because a prompt may come before or after the action it
 * belongs to. The last tests cover presses that arrive late or while a prompt is still open.
 */
#include <gtest/gtest.h>

#include "BarFixture.h"
#include "ui/ShortCut.h"

namespace quorvane::test {
namespace {

class HotKeysTest : public BarFixture {
 protected:
  // Every box shown, with the recorder's state at the moment it showed.
  void WatchBoxes() {
    // The state is read inside the box call. After the command has returned, a prompt shown before
    // its action could no longer be told from one shown after it.
    view->onBox = [this](const ShownBox& box) { seen.push_back({box.text, State()}); };
  }
  struct Seen {
    std::string text;
    RecorderState state;
  };
  std::vector<Seen> seen;
};

TEST_F(HotKeysTest, RegisteredAtAConfirmedStartInOrderWithDistinctIds) {
  StartWith([](FakeSetView& d) {
    d.hotKeys = {0x6000 | 0x78, 0, 0x8000 | 'S'};  // Ctrl+Shift+F9, none, Alt+S
  });
  ASSERT_EQ(hotKeys.registered.size(), 3u);
  EXPECT_EQ(hotKeys.registered[0].key, 0x78u);
  // The field and the registration order their modifier bits differently: 0x2000 Shift, 0x4000
  // Ctrl and 0x8000 Alt become 4, 2 and 1. So 0x6078 gives 4 + 2 = 6 and Alt alone gives 1.
  EXPECT_EQ(hotKeys.registered[0].modifiers, 6u);
  EXPECT_EQ(hotKeys.registered[1].key, 0u);  // a key of 0 is registered all the same
  EXPECT_EQ(hotKeys.registered[1].modifiers, 0u);
  EXPECT_EQ(hotKeys.registered[2].key, uint32_t('S'));
  EXPECT_EQ(hotKeys.registered[2].modifiers, 1u);
  EXPECT_EQ(hotKeys.registered[0].id, bar->StartHotKeyId());
  EXPECT_EQ(hotKeys.registered[1].id, bar->PauseHotKeyId());
  EXPECT_EQ(hotKeys.registered[2].id, bar->StopHotKeyId());
  // WMHotKey receives only an id, so two equal ids would make their keys indistinguishable.
  EXPECT_NE(bar->StartHotKeyId(), bar->PauseHotKeyId());
  EXPECT_NE(bar->PauseHotKeyId(), bar->StopHotKeyId());
  EXPECT_NE(bar->StartHotKeyId(), bar->StopHotKeyId());
  for (const auto& r : hotKeys.registered) {
    EXPECT_GE(r.id, 0);
    EXPECT_LE(r.id, 0x3FFF);
  }
  // The menu shows them beside the items, the options keep them.
  EXPECT_EQ(view->shortCuts[MenuItem::N2], 0x6078);
  EXPECT_EQ(view->shortCuts[MenuItem::N3], 0x8000 | 'S');
  EXPECT_EQ(bar->Options().HotKey1, 0x6078);
  EXPECT_EQ(bar->Options().HotKey3, 0x8000 | 'S');
  EXPECT_EQ(ShortCut::Text(0x6078), "Shift+Ctrl+F9");
}

TEST_F(HotKeysTest, EveryStopLetsThemGoAndClearsTheMenu) {
  StartWithHotKeys();
  // The start has logged its own shortcuts; without clearing them the exact comparison below would
  // fail.
  view->log.clear();
  bar->SpeedButton3Click();
  EXPECT_EQ(hotKeys.unregistered,
            (std::vector<int32_t>{bar->StartHotKeyId(), bar->PauseHotKeyId(), bar->StopHotKeyId()}));
  EXPECT_TRUE(hotKeys.live.empty());
  // A shortcut of 0 means none. The number before the equals sign is the menu position, and the
  // positions come in the order 2, 4, 3.
  EXPECT_EQ(view->log, (std::vector<std::string>{"shortcut 2=0", "shortcut 4=0", "shortcut 3=0"}));
  // The next start registers again under the same ids.
  const int32_t start = bar->StartHotKeyId();
  StartWithHotKeys();
  EXPECT_EQ(bar->StartHotKeyId(), start);
  // Released ids leave live, so 3 means the second start added its own keys and nothing was left
  // over from the first.
  EXPECT_EQ(hotKeys.live.size(), 3u);
}

TEST_F(HotKeysTest, MatrixOfKeysByStateWithPromptsInOrder) {
  enum Key { StartKey, PauseKey, StopKey };
  struct Row {
    RecorderState from;
    Key key;
    RecorderState to;
    int buttonDown;  // 0: unchanged
    std::vector<std::string> prompts;
    RecorderState stateAtPrompt;
  };
  // Only the beginning of the stop text: the path, size and duration that follow vary, so the loop
  // compares just this many characters.
  const std::string stopPrompt = "屏幕录像已经停止\t\r\r文件路径: ";
  // Pause and Stop act first and prompt afterwards, so their stateAtPrompt equals the new state.
  // Start prompts first: its box still sees Paused although the row ends in Recording. Start while
  // recording and Pause while paused change nothing and show no box.
  const std::vector<Row> rows = {
      {RecorderState::Recording, StartKey, RecorderState::Recording, 0, {}, {}},
      {RecorderState::Recording, PauseKey, RecorderState::Paused, 2, {"屏幕录像已经暂停\t"}, RecorderState::Paused},
      {RecorderState::Recording, StopKey, RecorderState::Idle, 3, {stopPrompt}, RecorderState::Idle},
      {RecorderState::Paused, StartKey, RecorderState::Recording, 1, {"点击确定按钮开始屏幕录像\t"}, RecorderState::Paused},
      {RecorderState::Paused, PauseKey, RecorderState::Paused, 0, {}, {}},
      {RecorderState::Paused, StopKey, RecorderState::Idle, 3, {stopPrompt}, RecorderState::Idle},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "from " << int(row.from) << " key " << int(row.key));
    CreateBar();
    StartWithHotKeys();
    if (row.from == RecorderState::Paused) bar->SpeedButton2Click();
    // Reset after the setup, which presses buttons itself. The buttons are numbered 1 to 3, so 0
    // can only mean that the key left them alone.
    view->buttonDown = 0;
    seen.clear();
    WatchBoxes();
    // Must stay in the order of the Key enum, which indexes it.
    const int32_t ids[] = {bar->StartHotKeyId(), bar->PauseHotKeyId(), bar->StopHotKeyId()};
    bar->WMHotKey(ids[row.key]);
    EXPECT_EQ(State(), row.to);
    EXPECT_EQ(view->buttonDown, row.buttonDown);
    ASSERT_EQ(seen.size(), row.prompts.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].text.substr(0, row.prompts[i].size()), row.prompts[i]);
      EXPECT_EQ(seen[i].state, row.stateAtPrompt) << "prompt before or after its action";
      // seen begins after the setup but boxes does not, so the shared index holds only while the
      // setup shows no box.
      EXPECT_EQ(view->boxes[i].caption, "Quorvane");
      EXPECT_EQ(view->boxes[i].flags, 0x40040u);
    }
    bar->SpeedButton3Click();
  }
}

TEST_F(HotKeysTest, PromptsOffShowNothing) {
  StartWith([](FakeSetView& d) {
    // The keys stay assigned, so the silence comes from the cleared ticks and not from a missing
    // key.
    d.hotKeys = {0x70, 0x71, 0x72};
    d.checked[size_t(SetCheckBox::CheckBox3)] = false;
    d.checked[size_t(SetCheckBox::CheckBox6)] = false;
    d.checked[size_t(SetCheckBox::CheckBox7)] = false;
  });
  bar->WMHotKey(bar->PauseHotKeyId());
  bar->WMHotKey(bar->StartHotKeyId());
  EXPECT_EQ(State(), RecorderState::Recording);
  bar->WMHotKey(bar->StopHotKeyId());
  EXPECT_EQ(State(), RecorderState::Idle);
  EXPECT_TRUE(view->boxes.empty());
}

TEST_F(HotKeysTest, StopPromptShowsPathAndFinalReadouts) {
  StartWithHotKeys();
  bar->Timer1Timer();
  clock.Advance(1000);
  screen.FillRect(0, 0, 64, 10, 0xFFFFFF);
  bar->Timer1Timer();
  const std::string path = bar->GetRecorder().OutputPath();
  bar->WMHotKey(bar->StopHotKeyId());
  ASSERT_EQ(view->boxes.size(), 1u);
  // The box must repeat the readouts exactly as the bar shows them, in the order path, size,
  // duration.
  EXPECT_EQ(view->boxes[0].text, "屏幕录像已经停止\t\r\r文件路径: " + path + "\t\r文件大小: " + view->sizeText +
                                     "\t\r录像时长: " + view->timeText + "\t");
  EXPECT_NE(view->sizeText, "0KB") << "the readouts of the last frame";
}

TEST_F(HotKeysTest, AMessageQueuedBeforeTheStopIsDropped) {
  StartWithHotKeys();
  // The ids are taken while the keys are registered and replayed after the stop, as messages
  // already waiting in a queue would be.
  const int32_t start = bar->StartHotKeyId(), pause = bar->PauseHotKeyId(), stop = bar->StopHotKeyId();
  bar->WMHotKey(stop);
  ASSERT_EQ(State(), RecorderState::Idle);
  view->boxes.clear();
  view->buttonDown = 0;
  // A Start command in Idle normally opens the settings dialog, so a late start key that was not
  // dropped would be caught here.
  view->prepareDialog = [](FakeSetView&) { ADD_FAILURE() << "no dialog for a late key"; };
  for (int32_t id : {stop, pause, start}) bar->WMHotKey(id);
  EXPECT_TRUE(view->boxes.empty());
  EXPECT_EQ(view->buttonDown, 0);
}

TEST_F(HotKeysTest, AStopDuringTheStartPromptCancelsTheResume) {
  StartWithHotKeys();
  bar->SpeedButton2Click();
  // The prompt's loop handles the Stop key before the user answers the start prompt.
  view->onBox = [this](const ShownBox& box) {
    // This runs inside the start prompt's MessageBox call, so the outer key handler continues with
    // the recorder already Idle and must neither resume nor open the dialog. The stop's own box
    // reaches this hook too, but its text differs, so the hook does not repeat itself.
    if (box.text == TFrmMain::StartPrompt) bar->WMHotKey(bar->StopHotKeyId());
  };
  view->prepareDialog = [](FakeSetView&) { ADD_FAILURE() << "no dialog after the stop"; };
  bar->WMHotKey(bar->StartHotKeyId());
  EXPECT_EQ(State(), RecorderState::Idle);
}

}  // namespace
}  // namespace quorvane::test
