#pragma once
#include <cstdint>
#include <string>

namespace quorvane {

class TFrmSet;

// The check boxes of the settings dialog by their names.
enum class SetCheckBox { CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7 };

// The controls of the settings dialog as its logic (TFrmSet) reads and sets them. The view calls
// the logic's handlers on its controls' events.
class SetView {
 public:
  virtual ~SetView() = default;
  virtual void SetHandlers(TFrmSet* handlers) = 0;

  virtual std::string EdtNameText() const = 0;
  virtual void SetEdtNameText(const std::string& text) = 0;
  virtual std::string EdtPathText() const = 0;
  virtual void SetEdtPathText(const std::string& text) = 0;
  // Grey for the placeholder, black for a chosen folder.
  virtual void SetEdtPathGrey(bool grey) = 0;

  // ComboBox1: the selected item (-1 for none) and the text of its edit field.
  virtual int ComboBox1Index() const = 0;
  virtual void SetComboBox1Index(int index) = 0;
  virtual std::string ComboBox1Text() const = 0;

  virtual int RadioGroup1Index() const = 0;  // -1 for none
  virtual void SetRadioGroup1Index(int index) = 0;

  virtual bool Checked(SetCheckBox box) const = 0;
  virtual void SetChecked(SetCheckBox box, bool checked) = 0;
  virtual bool IsEnabled(SetCheckBox box) const = 0;
  virtual void SetEnabled(SetCheckBox box, bool enabled) = 0;

  // HotKey1..HotKey3 (1-based): the TShortCut the field holds, 0 for none.
  virtual uint16_t HotKey(int field) const = 0;
  virtual void SetHotKey(int field, uint16_t shortCut) = 0;

  // The folder chooser with its title; false when the user cancels.
  virtual bool BrowseForFolder(const std::string& title, std::string& folder) = 0;
  // A message over the dialog, which stays open.
  virtual void ShowMessage(const std::string& text) = 0;

  // Shows the dialog modally: 1 for OK, 2 for Cancel or a closed window.
  virtual int ShowModal() = 0;
};

}  // namespace quorvane
