/*
 * Stands in for the toolkit side of the bar: what the logic sets stays in plain public fields,
 * which tests read as the screen and write as the user's input. FakeMainView makes a FakeSetView
 * when the logic wants the settings dialog and lets prepareDialog set it up; ShowModal then runs
 * the onShow script in place of a modal loop. Both views call back through a raw logic pointer,
 * which must be set before a test presses OK, opens the menu or closes the window.
 */
#pragma once
// Views of the bar and the settings dialog that remember what the logic showed, and a hot key
// service that records registrations, so the commands can be driven without a toolkit.
#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AreaChooser.h"
#include "app/BarController.h"
#include "app/BarView.h"
#include "app/GlobalHotKeys.h"
#include "app/SettingsDialog.h"
#include "app/SettingsDialogView.h"

namespace quorvane::test {

// One record for messages and questions alike. AskYesNo is given neither kind nor onTop, so its
// records carry Warning and true, and question tells them apart.
struct ShownBox {
  std::string text, caption;
  MessageKind kind;
  bool onTop;
  bool question;  // Yes and No
};

class FakeSetView : public SettingsDialogView {
 public:
  void SetHandlers(SettingsDialog* handlers) override { logic = handlers; }
  std::string FileName() const override { return name; }
  void SetFileName(const std::string& text) override { name = text; }
  std::string Folder() const override { return path; }
  void SetFolder(const std::string& text) override { path = text; }
  void SetFolderIsPlaceholder(bool g) override { grey = g; }
  int FrameRateIndex() const override { return comboIndex; }
  // The text runs one ahead of the index: index 5 shows "6", as the initial values do, and a
  // negative index empties it. Writing comboText alone, as a user typing would, leaves the index
  // as it was.
  void SetFrameRateIndex(int index) override {
    comboIndex = index;
    comboText = index >= 0 ? std::to_string(index + 1) : "";
  }
  std::string FrameRateText() const override { return comboText; }
  int DepthIndex() const override { return radio; }
  void SetDepthIndex(int index) override { radio = index; }
  bool Checked(DialogOption box) const override { return checked[size_t(box)]; }
  void SetChecked(DialogOption box, bool c) override { checked[size_t(box)] = c; }
  bool IsEnabled(DialogOption box) const override { return enabled[size_t(box)]; }
  void SetEnabled(DialogOption box, bool e) override { enabled[size_t(box)] = e; }
  void SetToolTip(DialogOption box, const std::string& text) override { toolTips[size_t(box)] = text; }
  AreaMode AreaModeChoice() const override { return areaMode; }
  void SetAreaModeChoice(AreaMode mode) override { areaMode = mode; }
  void SetMonitorItems(const std::vector<std::string>& items) override { monitorItems = items; }
  int MonitorIndex() const override { return monitorIndex; }
  void SetMonitorIndex(int index) override { monitorIndex = index; }
  void SetMonitorListEnabled(bool e) override { monitorListEnabled = e; }
  bool ChooseAreaAtStart() const override { return chooseAtStart; }
  void SetChooseAreaAtStart(bool c) override { chooseAtStart = c; }
  void SetChooseAreaAtStartEnabled(bool e) override { chooseAtStartEnabled = e; }
  HotKey HotKeyOf(HotKeyAction action) const override { return hotKeys[size_t(action)]; }
  void SetHotKey(HotKeyAction action, const HotKey& key) override { hotKeys[size_t(action)] = key; }
  // An empty browseAnswer plays the cancelled picker: folder stays as it came and the result is
  // false. The title is recorded either way.
  bool BrowseForFolder(const std::string& title, std::string& folder) override {
    browseTitle = title;
    if (browseAnswer.empty()) return false;
    folder = browseAnswer;
    return true;
  }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  // Without a script the dialog counts as cancelled. Otherwise the script's result is the
  // dialog's, so onShow ends in PressOk or returns false to cancel.
  bool ShowModal() override {
    ++shown;
    return onShow ? onShow(*this) : false;
  }
  // Presses OK as the dialog's button does: closes only when the logic agrees.
  bool PressOk() { return logic->OnAccept(); }

  // Not owned, and null until SetHandlers is called, so PressOk belongs in onShow and not in
  // prepareDialog.
  SettingsDialog* logic = nullptr;
  std::string name, path = SettingsDialog::PathPlaceholder, comboText = "6";
  bool grey = true;
  int comboIndex = 5, radio = 1;
  std::array<bool, 7> checked{}, enabled{true, true, true, true, true, true, true};
  std::array<std::string, 7> toolTips{};
  std::array<HotKey, 3> hotKeys{};  // in HotKeyAction's order
  AreaMode areaMode = AreaMode::PrimaryScreen;
  std::vector<std::string> monitorItems;
  int monitorIndex = -1;
  bool monitorListEnabled = true, chooseAtStart = false, chooseAtStartEnabled = true;
  std::string browseTitle, browseAnswer;
  std::vector<std::string> messages;
  int shown = 0;
  std::function<bool(FakeSetView&)> onShow;
};

// The overlay, answered by the test: what it was shown with, and what it gives back (nothing: Esc).
class FakeAreaChooser : public AreaChooser {
 public:
  std::optional<CaptureArea> Choose(const Rect& last) override {
    shownWith.push_back(last);
    return answer;
  }
  std::optional<CaptureArea> answer;
  std::vector<Rect> shownWith;
};

class FakeHotKeys : public GlobalHotKeys {
 public:
  struct Registration {
    HotKeyAction action;
    HotKey key;
  };
  void SetHandler(Handler h) override { handler = std::move(h); }
  // An unset key is entered in registered and live like any other; only the result, false, sets it
  // apart. Registering an action again replaces its live entry but adds to the history.
  bool Register(HotKeyAction action, const HotKey& key) override {
    registered.push_back({action, key});
    live[action] = key;
    return key.IsSet();
  }
  bool Unregister(HotKeyAction action) override {
    unregistered.push_back(action);
    return live.erase(action) > 0;
  }
  Handler handler;
  std::vector<Registration> registered;
  std::vector<HotKeyAction> unregistered;
  std::map<HotKeyAction, HotKey> live;
};

class FakeMainView : public BarView {
 public:
  void ShowPressedButton(BarButton b) override { pressed = b; }
  void SetBarVisible(bool v) override { visible = v; }
  void BringToForeground() override { ++foregrounds; }
  BarPlace Place() const override { return {left, top}; }
  void MoveBar(BarPlace place) override { left = place.Left, top = place.Top; }
  // As the Qt view decides: 40 pixels of the bar's 80-pixel button strip lie on the screen.
  bool PlaceIsOnScreen(BarPlace place) const override {
    // With the default width of 1024, Left 984 leaves min(1064, 1024) - 984 = 40 pixels and
    // passes, while 1000 leaves 24 and fails. Vertically a single row is enough. A bar wholly
    // outside gives zero or a negative difference, which fails as well.
    const int32_t width = std::min(place.Left + 80, screenWidth) - std::max(place.Left, 0);
    const int32_t height = std::min(place.Top + 32, screenHeight) - std::max(place.Top, 0);
    return width >= 40 && height > 0;
  }
  void ShowTrayIcon(RecorderState icon) override {
    log.push_back("add");
    trayShown = true;
    trayIcon = icon;
  }
  void ChangeTrayIcon(RecorderState icon) override {
    log.push_back("modify");
    trayIcon = icon;
  }
  void RemoveTrayIcon() override {
    log.push_back("delete");
    trayShown = false;
  }
  void SetMenuCommandEnabled(BarCommand item, bool e) override { menuEnabled[item] = e; }
  void SetMenuCommandHotKey(BarCommand item, const HotKey& key) override {
    menuKeys[item] = key;
    log.push_back("menu key " + std::to_string(int(item)) + "=" + HotKeyText(key));
  }
  void ShowMenuAtPointer() override {
    ++popups;
    logic->OnMenuAboutToShow();
  }
  void SetFrameInterval(int32_t ms) override { interval = ms; }
  void SetFrameTimerRunning(bool running) override { timer = running; }
  void SetReadouts(const std::string& s, const std::string& t) override { sizeText = s, timeText = t; }
  void ShowMessage(const std::string& text, const std::string& caption, MessageKind kind, bool onTop) override {
    Show({text, caption, kind, onTop, false});
  }
  // The box is shown before an answer is taken, so onBox can still queue the answer to the very
  // question it is handed. Each question uses up one queued answer.
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    Show({text, caption, MessageKind::Warning, true, true});
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // Recorded before onBox runs, so when a callback makes the logic show another box, the two stand
  // in the order they appeared.
  void Show(const ShownBox& box) {
    boxes.push_back(box);
    log.push_back("box " + box.text);
    if (onBox) onBox(boxes.back());
  }
  // The caller owns the dialog; lastDialog only points at it. prepareDialog runs before the logic
  // has the dialog in hand, so the logic's own setters can overwrite what it writes, and anything
  // meant as the user's input belongs in onShow.
  std::unique_ptr<SettingsDialogView> CreateSettingsDialog() override {
    auto dialog = std::make_unique<FakeSetView>();
    lastDialog = dialog.get();
    if (prepareDialog) prepareDialog(*dialog);
    return dialog;
  }
  void CloseWindow() override {
    closed = true;
    logic->OnWindowClosing();
  }

  // Not owned. It is set after the controller is built, since the controller's constructor already
  // takes the view.
  BarController* logic = nullptr;
  std::optional<BarButton> pressed;
  bool visible = true;
  int foregrounds = 0, popups = 0;
  int32_t left = 0, top = 0;
  int32_t screenWidth = 1024, screenHeight = 768;
  bool trayShown = false;
  RecorderState trayIcon = RecorderState::Idle;
  std::map<BarCommand, bool> menuEnabled;
  std::map<BarCommand, HotKey> menuKeys;
  int32_t interval = 0;
  bool timer = false;
  std::string sizeText, timeText;
  std::vector<ShownBox> boxes;
  std::deque<bool> answers;  // to the Yes/No questions; Yes when empty
  std::function<void(const ShownBox&)> onBox;
  // Tray changes, menu keys and boxes in one sequence, for tests of their order; the other calls
  // leave no entry here.
  std::vector<std::string> log;
  FakeSetView* lastDialog = nullptr;  // valid only while the dialog lives
  std::function<void(FakeSetView&)> prepareDialog;
  bool closed = false;
};

}  // namespace quorvane::test
