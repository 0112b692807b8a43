// `quorvane --command WORD`: the command line, the words, and what each word does to the bar in
// each state, prompts included.
#include <gtest/gtest.h>

#include "app/BarCommandLine.h"
#include "app/BarFixture.h"
#include "app/RemoteCommand.h"

namespace quorvane::test {
namespace {

// A command word is accepted only when it is the whole command line. Anything beside it, even a
// toolkit argument that is fine when running the bar, makes the line invalid.
TEST(BarCommandLineTest, OnlyTheFourWordsAloneAreSent) {
  using Mode = BarCommandLine::Mode;
  struct Row {
    std::vector<std::string> args;
    Mode mode;
    RemoteCommand command;
  };
  // The command column counts in SendCommand rows alone; elsewhere {} is a filler that is not
  // compared. Words match exactly, so a capital letter or a trailing space is refused.
  const std::vector<Row> rows = {
      {{}, Mode::RunBar, {}},
      {{"-platform", "xcb"}, Mode::RunBar, {}},
      {{"--help"}, Mode::Help, {}},
      {{"-h"}, Mode::Help, {}},
      {{"--command", "start"}, Mode::SendCommand, RemoteCommand::Start},
      {{"--command", "pause"}, Mode::SendCommand, RemoteCommand::Pause},
      {{"--command", "resume"}, Mode::SendCommand, RemoteCommand::Resume},
      {{"--command=stop"}, Mode::SendCommand, RemoteCommand::Stop},
      {{"--command"}, Mode::Invalid, {}},
      {{"--command", "Stop"}, Mode::Invalid, {}},
      {{"--command", "stop "}, Mode::Invalid, {}},
      {{"--command", "record"}, Mode::Invalid, {}},
      {{"--command", ""}, Mode::Invalid, {}},
      {{"--command", "stop", "--command", "start"}, Mode::Invalid, {}},
      {{"-platform", "xcb", "--command", "stop"}, Mode::Invalid, {}},
      {{"--backend", "portal", "--command", "stop"}, Mode::Invalid, {}},
  };
  for (const Row& row : rows) {
    std::string line;
    // Brackets around each argument keep an empty one or a trailing blank visible in a failure:
    // the "stop " row is traced as [--command][stop ].
    for (const std::string& a : row.args) line += "[" + a + "]";
    SCOPED_TRACE(line);
    const BarCommandLine parsed = BarCommandLine::Parse(row.args);
    EXPECT_EQ(parsed.GetMode(), row.mode);
    if (row.mode == Mode::SendCommand) {
      EXPECT_EQ(parsed.Command(), row.command);
    }
    if (row.mode == Mode::Invalid) {
      EXPECT_NE(parsed.Error().find("start, pause, resume or stop"), std::string::npos);
    }
  }
}

TEST(BarCommandLineTest, TheBackendIsChosenBesideTheToolkitsArguments) {
  using Backend = CaptureBackendChoice::Backend;
  struct Row {
    std::vector<std::string> args;
    bool valid;
    std::optional<Backend> backend;
  };
  const std::vector<Row> rows = {
      {{}, true, {}},
      {{"--backend", "portal"}, true, Backend::Portal},
      {{"--backend=x11"}, true, Backend::X11},
      {{"-platform", "wayland", "--backend", "portal"}, true, Backend::Portal},
      {{"--backend", "x11", "--backend", "portal"}, true, Backend::Portal},  // the last one wins
      {{"--backend"}, false, {}},
      {{"--backend", "wayland"}, false, {}},
      {{"--backend="}, false, {}},
  };
  for (const Row& row : rows) {
    std::string line;
    for (const std::string& a : row.args) line += "[" + a + "]";
    SCOPED_TRACE(line);
    const BarCommandLine parsed = BarCommandLine::Parse(row.args);
    EXPECT_EQ(parsed.GetMode(), row.valid ? BarCommandLine::Mode::RunBar : BarCommandLine::Mode::Invalid);
    // Compared for refused rows too: a bad --backend must leave the choice empty, not half set.
    EXPECT_EQ(parsed.Backend(), row.backend);
    if (!row.valid) {
      EXPECT_NE(parsed.Error().find("x11 or portal"), std::string::npos);
    }
  }
}

// Word and parser must stay inverse to each other, so a word changed on one side alone fails here.
TEST(RemoteCommandTest, EveryWordParsesBackToItsCommand) {
  for (RemoteCommand command : {RemoteCommand::Start, RemoteCommand::Pause, RemoteCommand::Resume, RemoteCommand::Stop})
    EXPECT_EQ(ParseRemoteCommand(RemoteCommandWord(command)), command);
  EXPECT_FALSE(ParseRemoteCommand("START").has_value());
  // The length 5 keeps the NUL inside the string. Without it the constructor would end at the NUL
  // and yield plain "stop", which is a valid word.
  EXPECT_FALSE(ParseRemoteCommand(std::string("stop\0", 5)).has_value());
}

class RemoteCommandBarTest : public BarFixture {};

TEST_F(RemoteCommandBarTest, MatrixOfWordsByStateWithPromptsInOrder) {
  // The empty optional stands for "no button was pressed", which works because view->pressed is
  // reset just before the word is sent.
  const std::optional<BarButton> unchanged, start = BarButton::Start, pause = BarButton::Pause, stop = BarButton::Stop;
  // Only the beginning of the box's text; the recording's path follows it, so the texts are
  // compared by prefix below.
  const std::string stopPrompt = "屏幕录像已经停止\t\r\r文件路径: ";
  const std::string startPrompt = BarController::StartPrompt, pausePrompt = BarController::PausePrompt;
  struct Row {
    RecorderState from;
    RemoteCommand command;
    RecorderState to;
    std::optional<BarButton> pressed;
    std::vector<std::string> prompts;
    // The state while the box is on screen. Pause and stop act first and then report, whereas a
    // resume asks first, so its prompt still sees Paused.
    RecorderState stateAtPrompt;
  };
  using S = RecorderState;
  using C = RemoteCommand;
  // Start from Idle is absent because it opens the settings dialog, which this test forbids; the
  // next test covers it.
  const std::vector<Row> rows = {
      {S::Idle, C::Pause, S::Idle, unchanged, {}, {}},
      {S::Idle, C::Resume, S::Idle, unchanged, {}, {}},
      {S::Idle, C::Stop, S::Idle, unchanged, {}, {}},
      {S::Recording, C::Start, S::Recording, unchanged, {}, {}},
      {S::Recording, C::Resume, S::Recording, unchanged, {}, {}},
      {S::Recording, C::Pause, S::Paused, pause, {pausePrompt}, S::Paused},
      {S::Recording, C::Stop, S::Idle, stop, {stopPrompt}, S::Idle},
      {S::Paused, C::Start, S::Recording, start, {startPrompt}, S::Paused},
      {S::Paused, C::Resume, S::Recording, start, {startPrompt}, S::Paused},
      {S::Paused, C::Pause, S::Paused, unchanged, {}, {}},
      {S::Paused, C::Stop, S::Idle, stop, {stopPrompt}, S::Idle},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "from " << int(row.from) << " word " << RemoteCommandWord(row.command));
    CreateBar();
    if (row.from != S::Idle) {
      StartWith([](FakeSetView& d) { d.checked[size_t(DialogOption::HideBarWhileRecording)] = false; });
    }
    // Paused can be reached only through a running recording, so those rows start one first and
    // then pause it.
    if (row.from == S::Paused) bar->OnPause();
    ASSERT_EQ(State(), row.from);
    // Reaching the starting state may itself press buttons and show boxes. They are cleared here
    // so that what is compared below comes from the word alone.
    view->pressed.reset();
    view->boxes.clear();
    std::vector<RecorderState> seen;
    // The hook refers to this row's local list, so it is valid only until the end of this pass.
    view->onBox = [&](const ShownBox&) { seen.push_back(State()); };
    view->prepareDialog = [](FakeSetView&) { ADD_FAILURE() << "no dialog for this word"; };
    bar->OnRemoteCommand(row.command);
    EXPECT_EQ(State(), row.to);
    EXPECT_EQ(view->pressed, row.pressed);
    // Must stop the test on a mismatch, since the loop below indexes the expected prompts by the
    // number of boxes shown.
    ASSERT_EQ(view->boxes.size(), row.prompts.size());
    for (size_t i = 0; i < view->boxes.size(); ++i) {
      EXPECT_EQ(view->boxes[i].text.substr(0, row.prompts[i].size()), row.prompts[i]);
      EXPECT_EQ(seen[i], row.stateAtPrompt) << "prompt before or after its action";
      EXPECT_EQ(view->boxes[i].caption, "Quorvane");
      EXPECT_TRUE(view->boxes[i].onTop);
    }
    // Rows that end in Recording or Paused still have a recording open; it is ended before the
    // next row creates a new bar.
    bar->OnStop();
  }
}

TEST_F(RemoteCommandBarTest, StartWhileIdleOpensTheDialogAndACancelRecordsNothing) {
  int shown = 0;
  view->prepareDialog = [&](FakeSetView& d) {
    // Returning false from onShow plays a cancelled dialog, and the counter proves that it was
    // really shown.
    d.onShow = [&](FakeSetView&) {
      ++shown;
      return false;
    };
  };
  bar->OnRemoteCommand(RemoteCommand::Start);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(State(), RecorderState::Idle);
  // After a cancel the bar shows Stop as the pressed button, matching the idle state, and not the
  // Start that was asked for.
  EXPECT_EQ(view->pressed, BarButton::Stop);
  EXPECT_TRUE(view->boxes.empty()) << "the dialog is the confirmation";

  view->prepareDialog = [&](FakeSetView& d) { d.onShow = [](FakeSetView& dialog) { return dialog.PressOk(); }; };
  // The same word with the dialog accepted: PressOk's result becomes the dialog's answer, and
  // recording begins.
  bar->OnRemoteCommand(RemoteCommand::Start);
  EXPECT_EQ(State(), RecorderState::Recording);
  EXPECT_EQ(view->pressed, BarButton::Start);
  bar->OnRemoteCommand(RemoteCommand::Stop);
  EXPECT_EQ(State(), RecorderState::Idle);
}

// The stop arrives while the resume is still waiting in its own prompt. When that prompt returns,
// the recording has already ended, so the resume must notice the new state and not carry on from
// the one it began with.
TEST_F(RemoteCommandBarTest, AStopDuringTheStartPromptCancelsTheResume) {
  StartWith();
  bar->OnPause();
  view->onBox = [this](const ShownBox& box) {
    // Reacts to the start prompt alone. The nested stop shows a box of its own, which passes
    // through this same hook and must not send another stop.
    if (box.text == BarController::StartPrompt) bar->OnRemoteCommand(RemoteCommand::Stop);
  };
  // The bar is idle by the time the prompt closes, and a start from idle would open the dialog;
  // the interrupted resume must not turn into that.
  view->prepareDialog = [](FakeSetView&) { ADD_FAILURE() << "no dialog after the stop"; };
  bar->OnRemoteCommand(RemoteCommand::Resume);
  EXPECT_EQ(State(), RecorderState::Idle);
}

}  // namespace
}  // namespace quorvane::test
