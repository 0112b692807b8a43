/*
 * Puts a QDialog behind the SetView interface, so the settings logic can drive it without knowing
 * Qt. Calls run both ways: the logic reads and writes controls through the overrides, and user
 * events return to it through handlers_. The logic is attached after construction, and until then
 * the dialog works without it.
 */
#pragma once
#include <QDialog>
#include <array>

#include "ui/SetView.h"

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
// events to TFrmSet.
class TFrmSetQt final : public QDialog, public SetView {
 public:
  explicit TFrmSetQt(QWidget* owner);

  // SetView
  void SetHandlers(TFrmSet* handlers) override { handlers_ = handlers; }
  std::string EdtNameText() const override;
  void SetEdtNameText(const std::string& text) override;
  std::string EdtPathText() const override;
  void SetEdtPathText(const std::string& text) override;
  void SetEdtPathGrey(bool grey) override;
  int ComboBox1Index() const override;
  void SetComboBox1Index(int index) override;
  std::string ComboBox1Text() const override;
  int RadioGroup1Index() const override;
  void SetRadioGroup1Index(int index) override;
  bool Checked(SetCheckBox box) const override;
  void SetChecked(SetCheckBox box, bool checked) override;
  bool IsEnabled(SetCheckBox box) const override;
  void SetEnabled(SetCheckBox box, bool enabled) override;
  uint16_t HotKey(int field) const override;
  void SetHotKey(int field, uint16_t shortCut) override;
  bool BrowseForFolder(const std::string& title, std::string& folder) override;
  void ShowMessage(const std::string& text) override;
  int ShowModal() override;

  // These pointers own nothing: the widgets sit below the dialog in Qt's object tree and are
  // deleted with it.
  QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox5, *RadioGroup1;
  QComboBox* ComboBox1;
  QLabel *Label1, *Label2, *Label3, *Label4, *Label6, *Label7, *Label8;
  QLineEdit *EdtName, *EdtPath;
  QPushButton *Button1, *Button2, *Button3;
  // The position in this array is also the button's id in RadioButtons.
  std::array<QRadioButton*, 4> RadioItems;
  QButtonGroup* RadioButtons;
  std::array<QCheckBox*, 7> CheckBoxes;  // CheckBox1..CheckBox7
  std::array<HotKeyEditQt*, 3> HotKeys;  // HotKey1..HotKey3

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The enumerator's value serves as the slot, so it must lie in 0 to 6 and follow the order of
  // CheckBoxes.
  QCheckBox* Box(SetCheckBox box) const { return CheckBoxes[size_t(box)]; }
  // Not owned. The object must stay alive as long as the dialog can deliver events.
  TFrmSet* handlers_ = nullptr;
};

}  // namespace quorvane
