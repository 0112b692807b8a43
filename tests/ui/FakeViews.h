/*
 * Setters store their value in public fields, so a test can change a field as a user would and
 * read back what the logic last showed. Calls that would wait for a person are answered by hooks
 * or preset values: ShowModal runs onShow, MessageBox takes from answers, BrowseForFolder returns
 * browseAnswer. Both views call back into the logic through a raw logic pointer, which must be set
 * before PressOk, PopupAtCursor or CloseWindow. Tray changes, shortcuts and boxes also go into one
 * shared log, so a test can check their order across kinds.
 */
#pragma once
// Views of the bar and the settings dialog that remember what the logic showed, and a hotkey
// service that records registrations, so the commands can be driven without a toolkit.
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/HotKeyService.h"
#include "ui/MainView.h"
#include "ui/MessageBoxFlags.h"
#include "ui/SetView.h"
#include "ui/UntMain.h"
#include "ui/UntSet.h"

namespace quorvane::test {

struct ShownBox {
  std::string text, caption;
  uint32_t flags;
};

class FakeSetView : public SetView {
 public:
  void SetHandlers(TFrmSet* handlers) override { logic = handlers; }
  std::string EdtNameText() const override { return name; }
  void SetEdtNameText(const std::string& text) override { name = text; }
  std::string EdtPathText() const override { return path; }
  void SetEdtPathText(const std::string& text) override { path = text; }
  void SetEdtPathGrey(bool g) override { grey = g; }
  int ComboBox1Index() const override { return comboIndex; }
  // Keeps the text in step as index plus one: 9 gives "10", and a negative index clears it. A test
  // that imitates typing sets comboText and comboIndex directly instead.
  void SetComboBox1Index(int index) override {
    comboIndex = index;
    comboText = index >= 0 ? std::to_string(index + 1) : "";
  }
  std::string ComboBox1Text() const override { return comboText; }
  int RadioGroup1Index() const override { return radio; }
  void SetRadioGroup1Index(int index) override { radio = index; }
  bool Checked(SetCheckBox box) const override { return checked[size_t(box)]; }
  void SetChecked(SetCheckBox box, bool c) override { checked[size_t(box)] = c; }
  bool IsEnabled(SetCheckBox box) const override { return enabled[size_t(box)]; }
  void SetEnabled(SetCheckBox box, bool e) override { enabled[size_t(box)] = e; }
  // Fields count from 1 and the array from 0, so field 3 reads hotKeys[2]; a field must be 1 to 3.
  uint16_t HotKey(int field) const override { return hotKeys[size_t(field - 1)]; }
  void SetHotKey(int field, uint16_t value) override { hotKeys[size_t(field - 1)] = value; }
  // An empty browseAnswer stands for a cancelled chooser: the result is false and folder keeps its
  // old value.
  bool BrowseForFolder(const std::string& title, std::string& folder) override {
    browseTitle = title;
    if (browseAnswer.empty()) return false;
    folder = browseAnswer;
    return true;
  }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  // Without onShow the dialog counts as cancelled. With it, the hook edits the fields and its
  // return value becomes the modal result.
  int ShowModal() override {
    ++shown;
    return onShow ? onShow(*this) : IDCANCEL;
  }
  // Presses OK as the dialog's button does: closes only when the logic agrees.
  int PressOk() { return logic->Button1Click() ? IDOK : 0; }

  TFrmSet* logic = nullptr;
  std::string name, path = TFrmSet::PathPlaceholder, comboText = "6";
  bool grey = true;
  int comboIndex = 5, radio = 1;
  std::array<bool, 7> checked{}, enabled{true, true, true, true, true, true, true};
  std::array<uint16_t, 3> hotKeys{};
  std::string browseTitle, browseAnswer;
  std::vector<std::string> messages;
  int shown = 0;
  std::function<int(FakeSetView&)> onShow;
};

class FakeHotKeys : public HotKeyService {
 public:
  struct Registration {
    int32_t id;
    uint32_t modifiers, key;
  };
  void SetHandler(HotKeyHandler h) override { handler = std::move(h); }
  // The call is recorded even when it returns false for key 0. Registering an id again replaces
  // its entry in live, while registered keeps both calls.
  bool RegisterHotKey(int32_t id, uint32_t modifiers, uint32_t key) override {
    registered.push_back({id, modifiers, key});
    live[id] = {id, modifiers, key};
    return key != 0;
  }
  // Returns true only for an id still in live, so releasing it twice gives true, then false; both
  // calls stay in unregistered.
  bool UnregisterHotKey(int32_t id) override {
    unregistered.push_back(id);
    return live.erase(id) > 0;
  }
  HotKeyHandler handler;
  std::vector<Registration> registered;
  std::vector<int32_t> unregistered;
  std::map<int32_t, Registration> live;
};

class FakeMainView : public MainView {
 public:
  void SetButtonDown(int b) override { buttonDown = b; }
  void SetBarVisible(bool v) override { visible = v; }
  void BringToForeground() override { ++foregrounds; }
  int32_t BarLeft() const override { return left; }
  int32_t BarTop() const override { return top; }
  void MoveBar(int32_t l, int32_t t) override { left = l, top = t; }
  void TrayAdd(RecorderState icon) override {
    log.push_back("add");
    trayShown = true;
    trayIcon = icon;
  }
  void TrayModify(RecorderState icon) override {
    log.push_back("modify");
    trayIcon = icon;
  }
  void TrayDelete() override {
    log.push_back("delete");
    trayShown = false;
  }
  void SetMenuItemEnabled(MenuItem item, bool e) override { menuEnabled[item] = e; }
  void SetMenuItemShortCut(MenuItem item, uint16_t s) override {
    shortCuts[item] = s;
    log.push_back("shortcut " + std::to_string(TFrmMain::MenuPosition(item)) + "=" + std::to_string(s));
  }
  // Runs the popup handler before returning, so menuEnabled can be checked straight after the
  // call.
  void PopupAtCursor() override {
    ++popups;
    logic->PopupMenu1Popup();
  }
  void SetTimerInterval(int32_t ms) override { interval = ms; }
  void SetTimerEnabled(bool e) override { timer = e; }
  void SetReadouts(const std::string& s, const std::string& t) override { sizeText = s, timeText = t; }
  // The box is recorded before onBox runs, and the answer is chosen after it, so the hook can
  // queue the answer to this same box or send another command while the prompt is open. With no
  // answer queued, the low four bits of flags decide: 0x40034 has 4, a yes/no box, and gives
  // IDYES; 0x40040 has 0 and gives IDOK.
  int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) override {
    boxes.push_back({text, caption, flags});
    log.push_back("box " + text);
    if (onBox) onBox(boxes.back());
    if (answers.empty()) return (flags & 0xF) == MB_YESNO ? IDYES : IDOK;
    int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // The caller owns the dialog; lastDialog only observes it. prepareDialog runs before the logic
  // receives the dialog, which makes it the place to install onShow.
  std::unique_ptr<SetView> CreateSettingsDialog() override {
    auto dialog = std::make_unique<FakeSetView>();
    lastDialog = dialog.get();
    if (prepareDialog) prepareDialog(*dialog);
    return dialog;
  }
  void CloseWindow() override {
    closed = true;
    logic->FormClose();
  }

  TFrmMain* logic = nullptr;
  int buttonDown = 0;
  bool visible = true;
  int foregrounds = 0, popups = 0;
  int32_t left = 0, top = 0;
  bool trayShown = false;
  RecorderState trayIcon = RecorderState::Idle;
  std::map<MenuItem, bool> menuEnabled;
  std::map<MenuItem, uint16_t> shortCuts;
  int32_t interval = 0;
  bool timer = false;
  std::string sizeText, timeText;
  std::vector<ShownBox> boxes;
  std::deque<int> answers;
  std::function<void(const ShownBox&)> onBox;
  std::vector<std::string> log;
  FakeSetView* lastDialog = nullptr;  // valid only while the dialog lives
  std::function<void(FakeSetView&)> prepareDialog;
  bool closed = false;
};

}  // namespace quorvane::test
