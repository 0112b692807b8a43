/*
 * Joins a QDialog window to the SettingsDialogView interface, through which the dialog's logic
 * reads and writes the controls. The overrides of that interface take and return standard types
 * and the program's own, so the logic can work without any Qt type. Events travel the other way,
 * through the handler pointer that SetHandlers stores. The controls sit in the public `ui` struct,
 * where arrays stand for groups whose position carries the meaning.
 */
#pragma once
#include <QDialog>
#include <array>

#include "app/SettingsDialogView.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quorvane {

class HotKeyEditQt;

// The settings dialog's window: fixed controls at their designed places, forwarding their
// events to SettingsDialog.
class SettingsDialogQt final : public QDialog, public SettingsDialogView {
 public:
  explicit SettingsDialogQt(QWidget* owner);

  // SettingsDialogView
  void SetHandlers(SettingsDialog* handlers) override { handlers_ = handlers; }
  std::string FileName() const override;
  void SetFileName(const std::string& text) override;
  std::string Folder() const override;
  void SetFolder(const std::string& text) override;
  void SetFolderIsPlaceholder(bool placeholder) override;
  int FrameRateIndex() const override;
  void SetFrameRateIndex(int index) override;
  std::string FrameRateText() const override;
  int DepthIndex() const override;
  void SetDepthIndex(int index) override;
  bool Checked(DialogOption option) const override;
  void SetChecked(DialogOption option, bool checked) override;
  bool IsEnabled(DialogOption option) const override;
  void SetEnabled(DialogOption option, bool enabled) override;
  void SetToolTip(DialogOption option, const std::string& text) override;
  AreaMode AreaModeChoice() const override;
  void SetAreaModeChoice(AreaMode mode) override;
  void SetMonitorItems(const std::vector<std::string>& items) override;
  int MonitorIndex() const override;
  void SetMonitorIndex(int index) override;
  void SetMonitorListEnabled(bool enabled) override;
  bool ChooseAreaAtStart() const override;
  void SetChooseAreaAtStart(bool checked) override;
  void SetChooseAreaAtStartEnabled(bool enabled) override;
  HotKey HotKeyOf(HotKeyAction action) const override;
  void SetHotKey(HotKeyAction action, const HotKey& key) override;
  bool BrowseForFolder(const std::string& title, std::string& folder) override;
  void ShowMessage(const std::string& text) override;
  bool ShowModal() override;

  // The controls, for the tests that drive the dialog as a user would.
  struct Widgets {
    // `ui{}` value-initialises the struct, so every pointer in it is null until a control is
    // assigned.
    QGroupBox *frameRateGroup, *depthGroup, *optionsGroup, *fileGroup, *hotKeyGroup;
    QComboBox* frameRate;
    QLabel *perSecondLabel, *frameRateHelp, *nameLabel, *folderLabel;
    QLabel *startKeyLabel, *pauseKeyLabel, *stopKeyLabel;
    QLineEdit *fileName, *folder;
    QPushButton *okButton, *cancelButton, *browseButton;
    // The depth at index i is 4 << i, so index 2 is 16 bits.
    std::array<QRadioButton*, 4> depthItems;  // 4, 8, 16, 32 bits
    // Draws nothing itself: a QButtonGroup only ties the radio buttons together, while depthGroup
    // is the visible box.
    QButtonGroup* depthButtons;
    std::array<QCheckBox*, 7> options;     // in DialogOption's order
    std::array<HotKeyEditQt*, 3> hotKeys;  // in HotKeyAction's order
    // What is recorded, in a group of its own to the right of the designed ones.
    QGroupBox* areaGroup;
    std::array<QRadioButton*, 5> areaModes;  // in AreaMode's order
    QButtonGroup* areaModeButtons;
    QComboBox* monitor;
    QCheckBox* chooseAtStart;
    QLabel* areaNote;
  } ui{};

 protected:
  // Qt calls this ahead of the watched object's own handling; returning true stops the event
  // there.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The enum's value is the index and nothing checks its range: the enumerators must run from 0 to
  // 6 in the order of `options`.
  QCheckBox* Box(DialogOption option) const { return ui.options[size_t(option)]; }
  // Null until SetHandlers is called, and held as a plain pointer, so the object must outlive its
  // use here.
  SettingsDialog* handlers_ = nullptr;
};

}  // namespace quorvane
