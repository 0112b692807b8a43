#include "app/BarController.h"

#include <exception>
#include <filesystem>
#include <stdexcept>

#include "app/BarTexts.h"
#include "app/PlayerStubSearch.h"
#include "app/SettingsDialog.h"
#include "app/SettingsDialogView.h"
#include "recorder/RecordingError.h"
#include "util/FolderPath.h"
#include "util/ReadoutText.h"
#include "util/Utf8Path.h"

namespace quorvane {

// The recorder gets references to the screen and clock inside parts_ and to this object as its
// listener, so both pointers must be set and all three must outlive it.
BarController::BarController(BarView& view, Parts parts)
    : view_(view),
      parts_(std::move(parts)),
      recorder_(std::make_unique<Recorder>(*parts_.screen, *parts_.clock, *this, parts_.clickSource)),
      optionsFile_(parts_.optionsPath) {}

// A throw ends only the command itself. Code after the Guarded call still runs, so OnWindowClosing
// stores the position and removes the tray icon even when the stop failed.
template <class F>
void BarController::Guarded(F&& command) {
  try {
    command();
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

BarController::~BarController() {
  // A window destroyed without its close still completes the recording, and says so when the
  // file could not be completed; the view outlives its logic.
  Guarded([&] { recorder_->Stop(); });
  // Destroyed here, while the parts it refers to and this listener are still whole.
  recorder_.reset();
}

void BarController::ShowError(const std::string& text) { view_.ShowMessage(text, AppTitle, MessageKind::Error, false); }

std::string BarController::DefaultFolder() const {
  std::string folder = parts_.recordingsFolder;
  if (folder.empty()) folder = Utf8FromPath(PathFromUtf8(parts_.executablePath).parent_path());
  return folder.empty() ? std::string(1, FolderPath::Separator()) : FolderPath::WithTrailingSeparator(folder);
}

void BarController::OnWindowCreated() {
  BarPlace stored;
  optionsFile_.Read(stored, options_);
  // Zero stands for "not stored", and each coordinate is judged by itself: a stored {0, 250}
  // becomes {DefaultLeft, 250}.
  BarPlace place{stored.Left != 0 ? stored.Left : DefaultLeft, stored.Top != 0 ? stored.Top : DefaultTop};
  // A place stored on a screen that is gone (or a damaged file) would leave the bar unreachable.
  if (!view_.PlaceIsOnScreen(place)) place = {DefaultLeft, DefaultTop};
  view_.MoveBar(place);
  view_.SetFrameInterval(RecorderOptions::FrameIntervalOf(options_.FrameRateIndex));
  trayIcon_ = RecorderState::Idle;
  trayShown_ = false;
  view_.ShowPressedButton(BarButton::Stop);
  view_.SetReadouts(sizeReadout_, timeReadout_);
}

// Only the first close does the work; a second one neither stops the recorder nor writes the
// position again.
void BarController::OnWindowClosing() {
  if (closing_) return;
  closing_ = true;
  Guarded([&] { recorder_->Stop(); });
  optionsFile_.WritePosition(view_.Place());
  if (trayShown_) {
    view_.RemoveTrayIcon();
    trayShown_ = false;
  }
}

void BarController::OnStart() {
  Guarded([&] {
    switch (recorder_->State()) {
      case RecorderState::Idle: StartFromDialog(); break;
      case RecorderState::Paused: recorder_->Resume(); break;
      case RecorderState::Recording: break;
    }
  });
}

void BarController::StartFromDialog() {
  std::unique_ptr<SettingsDialogView> dialogView = view_.CreateSettingsDialog();
  {
    SettingsDialog dialog(*dialogView);
    dialog.Fill(options_, parts_.now(), parts_.listMonitors ? parts_.listMonitors() : std::vector<Monitor>{});
    if (!parts_.clicksUnseen.empty()) dialogView->SetToolTip(DialogOption::MarkClicks, parts_.clicksUnseen);
    if (dialogView->ShowModal() && AreaChosen(dialog)) {
      RecorderOptions chosen = options_;
      dialog.CopyInto(chosen);
      RecorderSettings& settings = recorder_->Settings();
      settings.BitsPerPixel = RecorderOptions::BitsPerPixelOf(chosen.DepthIndex);
      settings.CaptureLayeredWindows = chosen.CaptureLayeredWindows;
      settings.FrameIntervalMs = RecorderOptions::FrameIntervalOf(chosen.FrameRateIndex);
      view_.SetFrameInterval(settings.FrameIntervalMs);

      std::string path = dialog.ComposeOutputPath(DefaultFolder(), parts_.now());

      options_ = chosen;
      RegisterHotKeys();
      if (options_.HideBarWhileRecording) OnHideToTray();

      settings.MarkClicks = options_.MarkClicks;
      settings.RecordSound = options_.RecordSound;
      settings.StubPath = parts_.stubPath;
      Recorder::StartResult result;
      try {
        // A stub others could have replaced would run for whoever plays the recording.
        if (const std::string problem = PlayerStubSearch::Problem(parts_.stubPath); !problem.empty())
          throw RecordingError(problem);
        result = recorder_->Start(path);
      } catch (...) {
        UnregisterHotKeys();
        throw;
      }
      if (result == Recorder::StartResult::MissingStub) {
        UnregisterHotKeys();
        std::string text = MissingStubText;
        if (!parts_.executablePath.empty()) {
          const std::filesystem::path program = PathFromUtf8(parts_.executablePath);
          text += "\r\n" + BarTexts::StubPlace(Utf8FromPath(program.filename()), Utf8FromPath(program.parent_path()));
        }
        view_.ShowMessage(text, MissingStubCaption, MessageKind::Error, false);
        view_.CloseWindow();  // the options are written all the same, below
      }
    } else {
      view_.ShowPressedButton(BarButton::Stop);
    }
  }
  dialogView.reset();
  optionsFile_.WriteOptions(options_);
}

bool BarController::AreaChosen(const SettingsDialog& dialog) {
  RecorderOptions chosen = options_;
  dialog.CopyInto(chosen);
  const std::optional<CaptureArea> area = AreaToRecord(chosen);
  if (!area) {
    // Esc on the overlay cancels the start as Cancel on the dialog does, but keeps its choices.
    options_ = chosen;
    return false;
  }
  // A screen cast's picker may have chosen for the session already.
  recorder_->Settings().Area = parts_.areaForSession ? parts_.areaForSession(*area) : *area;
  return true;
}

std::optional<CaptureArea> BarController::AreaToRecord(const RecorderOptions& chosen) {
  CaptureArea area;
  switch (chosen.Area) {
    case AreaMode::PrimaryScreen: return area;
    case AreaMode::AllMonitors: area.What = CaptureArea::Kind::AllMonitors; return area;
    case AreaMode::Monitor:
      // No monitor listed when the dialog was filled: the primary one.
      if (chosen.AreaMonitor.empty()) return area;
      area.What = CaptureArea::Kind::Monitor;
      area.MonitorName = chosen.AreaMonitor;
      return area;
    case AreaMode::Area:
      if (!chosen.ChooseAreaAtStart && !chosen.LastArea.IsEmpty()) {
        area.What = CaptureArea::Kind::Area;
        area.Area = chosen.LastArea;
        return area;
      }
      break;
    case AreaMode::Window:
      // Where the session's own picker chooses the window (a screen cast), no overlay is shown.
      if (parts_.areaForSession) {
        area.What = CaptureArea::Kind::Window;
        if (const CaptureArea forSession = parts_.areaForSession(area); forSession.What != area.What) return forSession;
        area = CaptureArea{};
      }
      // A window lives no longer than its program: one picked in this run, while it exists.
      if (!chosen.ChooseAreaAtStart && lastWindow_ != 0 && parts_.screen->WindowFrame(lastWindow_)) {
        area.What = CaptureArea::Kind::Window;
        area.Window = lastWindow_;
        return area;
      }
      break;
  }
  if (!parts_.areaChooser) throw std::runtime_error(NoAreaChooserText);
  std::optional<CaptureArea> picked = parts_.areaChooser->Choose(chosen.LastArea);
  if (!picked) return std::nullopt;
  // An area stays where it is drawn: a window picked for it gives its frame as it is now.
  if (chosen.Area == AreaMode::Area && picked->What == CaptureArea::Kind::Window) {
    picked->What = CaptureArea::Kind::Area;
    picked->Window = 0;
  }
  if (!picked->Area.IsEmpty()) options_.LastArea = picked->Area;
  lastWindow_ = picked->What == CaptureArea::Kind::Window ? picked->Window : 0;
  return picked;
}

void BarController::OnPause() {
  Guarded([&] { recorder_->Pause(); });
}

void BarController::OnStop() {
  Guarded([&] { recorder_->Stop(); });
}

void BarController::OnExit() {
  // An idle bar closes without asking. Only a running or paused recording brings up the question,
  // and a "no" leaves everything as it is.
  if (recorder_->State() != RecorderState::Idle && !view_.AskYesNo(ExitQuestion, VersionText)) return;
  view_.CloseWindow();
}

// The icon goes up before the bar disappears, so there is a way back to it. When it is already
// shown, only the bar is hidden.
void BarController::OnHideToTray() {
  if (!trayShown_) {
    view_.ShowTrayIcon(trayIcon_);
    trayShown_ = true;
  }
  view_.SetBarVisible(false);
}

void BarController::OnAbout() {
  view_.ShowMessage(std::string(VersionText) + "\t", "About", MessageKind::Information, true);
}

void BarController::OnFrameTimer() {
  Guarded([&] { recorder_->Tick(); });
}

void BarController::OnMenuAboutToShow() {
  RecorderState state = recorder_->State();
  // Start stays enabled while paused, because OnStart then resumes the recording.
  view_.SetMenuCommandEnabled(BarCommand::Start, state != RecorderState::Recording);
  view_.SetMenuCommandEnabled(BarCommand::Stop, state != RecorderState::Idle);
  view_.SetMenuCommandEnabled(BarCommand::Pause, state == RecorderState::Recording);
  view_.SetMenuCommandEnabled(BarCommand::About, true);
  view_.SetMenuCommandEnabled(BarCommand::Exit, true);
}

void BarController::OnTrayClicked(TrayClick click) {
  if (click == TrayClick::Primary) {
    if (trayShown_) {
      view_.RemoveTrayIcon();
      trayShown_ = false;
    }
    view_.SetBarVisible(true);
    view_.BringToForeground();
  } else {
    view_.BringToForeground();
    view_.ShowMenuAtPointer();
  }
}

void BarController::OnDragPress(bool leftButton, int32_t x, int32_t y) {
  if (!leftButton) return;
  dragX_ = x;
  dragY_ = y;
  dragging_ = true;
}

void BarController::OnDragMove(int32_t x, int32_t y) {
  if (!dragging_) return;
  const BarPlace place = view_.Place();
  // The pointer position is taken relative to the bar, so the press point stays fixed while the
  // bar follows. With the bar at (100, 50), a press at (10, 5) and a move to (14, 8) put it at
  // (104, 53).
  view_.MoveBar({place.Left + x - dragX_, place.Top + y - dragY_});
}

void BarController::OnDragRelease() { dragging_ = false; }

void BarController::RegisterHotKeys() {
  const std::pair<HotKeyAction, BarCommand> keys[] = {{HotKeyAction::Start, BarCommand::Start},
                                                      {HotKeyAction::Pause, BarCommand::Pause},
                                                      {HotKeyAction::Stop, BarCommand::Stop}};
  std::vector<HotKey> refused;
  for (const auto& [action, command] : keys) {
    const HotKey& key = options_.HotKeyOf(action);
    const bool held = parts_.hotKeys ? parts_.hotKeys->Register(action, key) : key.IsSet();
    // A key the system refused never fires: the menu does not offer it.
    if (key.IsSet() && !held) refused.push_back(key);
    view_.SetMenuCommandHotKey(command, held ? key : HotKey{});
  }
  hotKeysRegistered_ = true;
  if (!refused.empty()) view_.ShowMessage(BarTexts::HotKeysRefused(refused), AppTitle, MessageKind::Warning, true);
}

void BarController::UnregisterHotKeys() {
  // Only keys this bar registered are let go.
  if (!hotKeysRegistered_) return;
  // Cleared before the keys are released, so OnHotKey already ignores one that arrives meanwhile.
  hotKeysRegistered_ = false;
  for (HotKeyAction action : AllHotKeyActions) {
    if (parts_.hotKeys) parts_.hotKeys->Unregister(action);
  }
  for (BarCommand command : {BarCommand::Start, BarCommand::Stop, BarCommand::Pause})
    view_.SetMenuCommandHotKey(command, HotKey{});
}

// Meant for after the stop: the size and duration are the texts left by the last OnFrameWritten,
// which stopping does not clear here.
std::string BarController::StopPromptText() const {
  return std::string("屏幕录像已经停止\t\r\r文件路径: ") + recorder_->OutputPath() + "\t\r" +
         "文件大小: " + sizeReadout_ + "\t\r" + "录像时长: " + timeReadout_ + "\t";
}

void BarController::OnHotKey(HotKeyAction action) {
  // A key pressed before the stop let the keys go belongs to no recording any more.
  if (!hotKeysRegistered_) return;
  RunKeyAction(action);
}

// Calls RunKeyAction directly instead of OnHotKey, which would drop the command while no hot keys
// are registered.
void BarController::OnRemoteCommand(RemoteCommand command) {
  const RecorderState state = recorder_->State();
  switch (command) {
    case RemoteCommand::Start:
      if (state == RecorderState::Idle) {
        // The dialog is the confirmation here; a cancel leaves Stop pressed.
        OnStart();
        if (recorder_->State() != RecorderState::Idle) view_.ShowPressedButton(BarButton::Start);
        return;
      }
      // While recording this does nothing; while paused it resumes, after the start prompt if that
      // option is on.
      RunKeyAction(HotKeyAction::Start);
      return;
    case RemoteCommand::Resume:
      // Acts only on a paused recording, so unlike Start it cannot open the settings dialog.
      if (state == RecorderState::Paused) RunKeyAction(HotKeyAction::Start);
      return;
    case RemoteCommand::Pause:
      if (state == RecorderState::Recording) RunKeyAction(HotKeyAction::Pause);
      return;
    case RemoteCommand::Stop: RunKeyAction(HotKeyAction::Stop); return;
  }
}

void BarController::RunKeyAction(HotKeyAction action) {
  const RecorderState state = recorder_->State();
  switch (action) {
    case HotKeyAction::Start:
      if (state == RecorderState::Recording) return;
      if (options_.PromptBeforeStart) {
        view_.ShowMessage(StartPrompt, AppTitle, MessageKind::Information, true);
        // The prompt's loop may have seen the recording stopped meanwhile.
        if (recorder_->State() == RecorderState::Idle) return;
      }
      OnStart();
      view_.ShowPressedButton(BarButton::Start);
      return;
    case HotKeyAction::Pause:
      if (state == RecorderState::Paused) return;
      OnPause();
      view_.ShowPressedButton(BarButton::Pause);
      if (options_.PromptAfterPause) view_.ShowMessage(PausePrompt, AppTitle, MessageKind::Information, true);
      return;
    case HotKeyAction::Stop:
      if (state == RecorderState::Idle) return;
      OnStop();
      view_.ShowPressedButton(BarButton::Stop);
      // The prompt comes last because its loop holds this call until it is answered; by then the
      // recorder has been told to stop and the button shows it.
      if (options_.PromptAfterStop) view_.ShowMessage(StopPromptText(), AppTitle, MessageKind::Information, true);
      return;
  }
}

void BarController::OnStateChanged(RecorderState state) {
  // The timer runs in Paused as well as in Recording.
  view_.SetFrameTimerRunning(state != RecorderState::Idle);
  if (state == RecorderState::Idle) UnregisterHotKeys();
  // This exit stands after the timer and the hot keys, so both are handled even when the icon
  // already matches the state.
  if (state == trayIcon_) return;
  // Remembered even while no icon is shown, so OnHideToTray can later show the right one.
  trayIcon_ = state;
  if (trayShown_) view_.ChangeTrayIcon(state);
}

void BarController::OnFrameWritten(int64_t fileBytes, int32_t nominalMs) {
  sizeReadout_ = SizeText(fileBytes);
  timeReadout_ = DurationText(nominalMs);
  view_.SetReadouts(sizeReadout_, timeReadout_);
}

void BarController::OnSoundProblem(const std::string& message) {
  // A warning, not an error: the recording goes on while it shows (the frame timer keeps running
  // in the message's own loop).
  view_.ShowMessage(message, AppTitle, MessageKind::Warning, true);
}

void BarController::OnScreenProblem(const std::string& message) {
  // Told after the stop, when the bar's own message cannot land in the recording.
  view_.ShowMessage(message, AppTitle, MessageKind::Warning, true);
}

void BarController::OnRecordedWindowClosed() {
  // The recorder has stopped and completed the file; the bar shows the stop as if pressed, and
  // says why, whatever the stop prompt's option: the user did not ask for this stop.
  view_.ShowPressedButton(BarButton::Stop);
  view_.ShowMessage(std::string(BarTexts::RecordedWindowClosed) + StopPromptText(), AppTitle, MessageKind::Information,
                    true);
}

// Returns null when no factory was supplied; otherwise the caller owns the new microphone.
std::unique_ptr<Microphone> BarController::CreateMicrophone() {
  return parts_.createMicrophone ? parts_.createMicrophone() : nullptr;
}

}  // namespace quorvane
