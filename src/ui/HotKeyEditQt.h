#pragma once
#include <QLineEdit>
#include <cstdint>
#include <functional>

namespace quorvane {

// A hotkey-entry field: pressing a key combination in it makes that combination its value, a
// TShortCut; Backspace or Delete alone clears it. It shows the value as text and takes no typing.
class HotKeyEditQt final : public QLineEdit {
 public:
  explicit HotKeyEditQt(QWidget* parent = nullptr);

  uint16_t ShortCutValue() const { return value_; }
  void SetShortCutValue(uint16_t value);
  // Runs on every change by the user.
  void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

  // The virtual key of a key event: from its keysym, or from the Qt key when it has none.
  static uint32_t VirtualKeyOf(int qtKey, uint32_t nativeKeySym);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  uint16_t value_ = 0;
  std::function<void()> onChange_;
};

}  // namespace quorvane
