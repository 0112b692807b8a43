/*
 * Turns the bar's clicks, menu commands, tray events and hotkeys into calls on the recorder, and
 * the recorder's callbacks into calls on the view. The recorder's state decides what a command
 * does; a start from idle goes through the settings dialog, which yields the output path, the
 * options and the hotkeys. The view calls FormCreate once its controls exist and FormClose when
 * the window closes. Hotkeys live from an accepted dialog until UnregisterHotKeys, and
 * hotKeysRegistered_ guards both that release and late messages.
 */
#include "ui/UntMain.h"

#include <exception>
#include <filesystem>

#include "capture/CaptureFormat.h"
#include "ui/MessageBoxFlags.h"
#include "ui/SetView.h"
#include "ui/ShortCut.h"
#include "ui/UntSet.h"

namespace quorvane {

// Members initialise in declaration order, so parts_ is filled before the recorder takes its
// pointers from it. The screen and the clock are dereferenced here and must be set.
TFrmMain::TFrmMain(MainView& view, Parts parts)
    : view_(view),
      parts_(std::move(parts)),
      recorder_(std::make_unique<Recorder>(*parts_.screen, *parts_.clock, *this, parts_.mouseHook)),
      optionsFile_(parts_.optionsPath) {}

// Runs a command and turns a std::exception into an error box, so that it does not unwind into the
// view's event handling. The command's remaining steps are skipped; other thrown types pass
// through.
template <class F>
void TFrmMain::Guarded(F&& command) {
  try {
    command();
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

TFrmMain::~TFrmMain() {
  // A window destroyed without its close still completes the recording, and says so when the
  // file could not be completed; the view outlives its logic.
  Guarded([&] { recorder_->StopRecording(); });
  // Resetting by hand lets callbacks from the recorder's destructor still find options_ and
  // atoms_, which are declared after it and would otherwise be destroyed first.
  recorder_.reset();
}

void TFrmMain::ShowError(const std::string& text) {
  view_.MessageBox(text, AppTitle, MB_OK | MB_ICONERROR);
}

std::string TFrmMain::ExecutableFolder() const {
  std::string folder = std::filesystem::path(parts_.executablePath).parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

int TFrmMain::MenuPosition(MenuItem item) {
  switch (item) {
    case MenuItem::About1: return 0;
    case MenuItem::N2: return 2;
    case MenuItem::N4: return 3;
    case MenuItem::N3: return 4;
    case MenuItem::Exit1: return 6;
  }
  return -1;
}

void TFrmMain::FormCreate() {
  int32_t selfTop = 0, selfLeft = 0;
  optionsFile_.Read(selfTop, selfLeft, options_);
  // Zero stands for no saved value, for each coordinate separately: a saved left of 0 and top of
  // 300 open the bar at 374, 300.
  int32_t left = selfLeft != 0 ? selfLeft : DesignedLeft;
  int32_t top = selfTop != 0 ? selfTop : DesignedTop;
  view_.MoveBar(left, top);
  view_.SetTimerInterval(RecorderOptions::TimerIntervalOf(options_.FrameIndex));
  trayIcon_ = RecorderState::Idle;
  trayShown_ = false;
  view_.SetButtonDown(3);
  view_.SetReadouts(recorder_->SizeReadout(), recorder_->TimeReadout());
}

void TFrmMain::FormClose() {
  if (closing_) return;
  // Set before the stop, because an error box there runs an event loop in which a second close
  // could arrive.
  closing_ = true;
  Guarded([&] { recorder_->StopRecording(); });
  optionsFile_.WritePosition(view_.BarTop(), view_.BarLeft());
  if (trayShown_) {
    view_.TrayDelete();
    trayShown_ = false;
  }
  recorder_->RemoveMouseHook();
}

void TFrmMain::SpeedButton1Click() {
  Guarded([&] {
    switch (recorder_->State()) {
      case RecorderState::Idle: StartFromDialog(); break;
      case RecorderState::Paused: recorder_->Resume(); break;
      case RecorderState::Recording: break;
    }
  });
}

void TFrmMain::StartFromDialog() {
  std::unique_ptr<SetView> dialogView = view_.CreateSettingsDialog();
  {
    // The inner block destroys the dialog's logic before the view it works on is reset below.
    TFrmSet dialog(*dialogView);
    dialog.Fill(options_, parts_.now());
    if (dialogView->ShowModal() == IDOK) {
      RecorderSettings& settings = recorder_->Settings();
      RecorderOptions chosen = options_;
      dialog.CopyInto(chosen);
      // ColorIndex 1 gives 4 << 1 = 8 bits per pixel, and FrameIndex 5 gives 1000 / 6 = 166 ms per
      // tick.
      settings.BitsPerPixel = RecorderOptions::BitsPerPixelOf(chosen.ColorIndex);
      settings.RasterOp = chosen.Captureblt ? SRCCOPY_CAPTUREBLT : SRCCOPY;
      settings.TimerInterval = RecorderOptions::TimerIntervalOf(chosen.FrameIndex);
      view_.SetTimerInterval(settings.TimerInterval);

      // Composed before options_ is assigned and the hotkeys are registered, so an exception here
      // leaves both as they were.
      std::string path = dialog.ComposeOutputPath(ExecutableFolder(), parts_.now());

      options_ = chosen;
      options_.HotKey1 = dialog.HotKey(1);
      options_.HotKey2 = dialog.HotKey(2);
      options_.HotKey3 = dialog.HotKey(3);
      RegisterMenuHotKey(startHotKeyId_, MenuItem::N2, dialog.HotKey(1));
      RegisterMenuHotKey(pauseHotKeyId_, MenuItem::N4, dialog.HotKey(2));
      RegisterMenuHotKey(stopHotKeyId_, MenuItem::N3, dialog.HotKey(3));
      hotKeysRegistered_ = true;

      if (options_.DynamicTray) SpeedButton5Click();

      settings.ShowClick = options_.ShowClick;
      settings.Sound = options_.Sound;
      settings.StubPath = parts_.stubPath;
      recorder_->StartRecording(path);
    } else {
      view_.SetButtonDown(3);
    }
  }
  dialogView.reset();
  // Reached after Cancel too, then with the options unchanged; an exception above skips the write.
  optionsFile_.WriteOptions(options_);
}

void TFrmMain::SpeedButton2Click() {
  Guarded([&] { recorder_->Pause(); });
}

void TFrmMain::SpeedButton3Click() {
  Guarded([&] { recorder_->StopRecording(); });
}

void TFrmMain::SpeedButton4Click() {
  if (recorder_->State() != RecorderState::Idle) {
    int answer =
        view_.MessageBox(ExitQuestion, VersionText, MB_YESNO | MB_ICONWARNING | MB_TOPMOST);
    if (answer == IDNO) return;
  }
  view_.CloseWindow();
}

void TFrmMain::SpeedButton5Click() {
  if (!trayShown_) {
    view_.TrayAdd(trayIcon_);
    trayShown_ = true;
  }
  view_.SetBarVisible(false);
}

void TFrmMain::SpeedButton6Click() {
  view_.MessageBox(std::string(VersionText) + "\t", "About", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
}

void TFrmMain::Timer1Timer() {
  Guarded([&] { recorder_->Timer1Timer(); });
}

void TFrmMain::PopupMenu1Popup() {
  RecorderState state = recorder_->State();
  view_.SetMenuItemEnabled(MenuItem::N2, state != RecorderState::Recording);
  view_.SetMenuItemEnabled(MenuItem::N3, state != RecorderState::Idle);
  view_.SetMenuItemEnabled(MenuItem::N4, state == RecorderState::Recording);
  view_.SetMenuItemEnabled(MenuItem::About1, true);
  view_.SetMenuItemEnabled(MenuItem::Exit1, true);
}

void TFrmMain::TrayCallback(int lParam) {
  if (lParam == TrayLeftButtonUp) {
    if (trayShown_) {
      view_.TrayDelete();
      trayShown_ = false;
    }
    view_.SetBarVisible(true);
    view_.BringToForeground();
  } else if (lParam == TrayRightButtonUp) {
    view_.BringToForeground();
    view_.PopupAtCursor();
  }
}

void TFrmMain::Panel1MouseDown(bool leftButton, int32_t x, int32_t y) {
  if (!leftButton) return;
  dragX_ = x;
  dragY_ = y;
  dragging_ = true;
}

void TFrmMain::Panel1MouseMove(int32_t x, int32_t y) {
  if (!dragging_) return;
  // x and y are relative to the panel, which moves along with the bar: pressed at 10 and moved to
  // 14, a bar at 374 goes to 378, and the pointer is at 10 again.
  view_.MoveBar(view_.BarLeft() + x - dragX_, view_.BarTop() + y - dragY_);
}

void TFrmMain::Panel1MouseUp() { dragging_ = false; }

// The atom of a name such as "Quorvane2" supplies a distinct id per menu item. The id is the
// atom's distance from FirstAtom, which UnregisterHotKeys adds back to delete the atom.
void TFrmMain::RegisterMenuHotKey(int32_t& idField, MenuItem item, uint16_t hotKey) {
  view_.SetMenuItemShortCut(item, hotKey);
  uint16_t atom = atoms_.Add(std::string(AppTitle) + std::to_string(MenuPosition(item)));
  idField = int32_t(atom) - int32_t(AtomTable::FirstAtom);
  if (parts_.hotKeys) {
    parts_.hotKeys->RegisterHotKey(idField, ShortCut::Modifiers(hotKey), ShortCut::VirtualKey(hotKey));
  }
}

void TFrmMain::UnregisterHotKeys() {
  // Only keys this bar registered are let go, so a second stop leaves the atom table alone.
  if (!hotKeysRegistered_) return;
  hotKeysRegistered_ = false;
  for (int32_t id : {startHotKeyId_, pauseHotKeyId_, stopHotKeyId_}) {
    if (parts_.hotKeys) parts_.hotKeys->UnregisterHotKey(id);
    atoms_.Delete(uint16_t(id + AtomTable::FirstAtom));
  }
  view_.SetMenuItemShortCut(MenuItem::N2, 0);
  view_.SetMenuItemShortCut(MenuItem::N3, 0);
  view_.SetMenuItemShortCut(MenuItem::N4, 0);
}

std::string TFrmMain::StopPromptText() const {
  return std::string("屏幕录像已经停止\t\r\r文件路径: ") + recorder_->OutputPath() + "\t\r" +
         "文件大小: " + recorder_->SizeReadout() + "\t\r" + "录像时长: " + recorder_->TimeReadout() + "\t";
}

void TFrmMain::WMHotKey(int32_t id) {
  // A message queued before the stop let the keys go belongs to no recording any more.
  if (!hotKeysRegistered_) return;
  const uint32_t prompt = MB_TOPMOST | MB_ICONINFORMATION;
  if (id == startHotKeyId_ && recorder_->State() != RecorderState::Recording) {
    if (options_.BeginTips) {
      view_.MessageBox(StartPrompt, AppTitle, prompt);
      // The prompt's loop may have seen the recording stopped meanwhile.
      if (!hotKeysRegistered_) return;
    }
    // Goes through the button's handler, so a paused recording resumes without the dialog. A
    // hotkey does not press the button itself, hence the SetButtonDown after it.
    SpeedButton1Click();
    view_.SetButtonDown(1);
  }
  if (id == pauseHotKeyId_ && recorder_->State() != RecorderState::Paused) {
    SpeedButton2Click();
    view_.SetButtonDown(2);
    if (options_.PauseTips) view_.MessageBox(PausePrompt, AppTitle, prompt);
  }
  if (id == stopHotKeyId_ && recorder_->State() != RecorderState::Idle) {
    SpeedButton3Click();
    view_.SetButtonDown(3);
    if (options_.EndTips) view_.MessageBox(StopPromptText(), AppTitle, prompt);
  }
}

void TFrmMain::TimerEnabledChanged(bool enabled) { view_.SetTimerEnabled(enabled); }

void TFrmMain::ReadoutsChanged(const std::string& sizeText, const std::string& timeText) {
  view_.SetReadouts(sizeText, timeText);
}

void TFrmMain::UpdateTrayIcon(RecorderState state) {
  if (state == trayIcon_) return;
  // Kept even while the icon is hidden, so that a later TrayAdd shows the current state.
  trayIcon_ = state;
  if (trayShown_) view_.TrayModify(state);
}

std::unique_ptr<SoundInput> TFrmMain::CreateSoundInput() {
  return parts_.createSoundInput ? parts_.createSoundInput() : nullptr;
}

// Closing the window leads on to FormClose and so to StopRecording, possibly while the recorder's
// call to this method is still on the stack.
void TFrmMain::ReportMissingStub() {
  view_.MessageBox(MissingStubText, MissingStubCaption, MB_OK | MB_ICONERROR);
  view_.CloseWindow();
}

}  // namespace quorvane
