#pragma once
#include <QLineEdit>
#include <cstdint>
#include <functional>

#include "app/HotKey.h"

namespace quorvane {

// A hot-key entry field: pressing a key combination in it makes that combination its value;
// Backspace or Delete alone clears it. It shows the value as text and takes no typing. Only keys
// the options file can keep (those with a virtual-key code) are taken.
class HotKeyEditQt final : public QLineEdit {
 public:
  explicit HotKeyEditQt(QWidget* parent = nullptr);

  const HotKey& Value() const { return value_; }
  void SetValue(const HotKey& value);
  // Runs on every change by the user.
  void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

  // The virtual key of a key event: from its keysym, or from the Qt key when it has none.
  static uint32_t VirtualKeyOf(int qtKey, uint32_t nativeKeySym);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  HotKey value_;
  std::function<void()> onChange_;
};

}  // namespace quorvane
