/*
 * Turns key presses into a stored hot key instead of typed text. keyPressEvent translates the Qt
 * event through VirtualKeyOf and ShortCut, then SetValue stores the result and shows it. The
 * callback runs last, so it already reads the new value.
 */
#include "ui/qt/HotKeyEditQt.h"

#include <QKeyEvent>

#include "app/ShortCut.h"

namespace quorvane {

HotKeyEditQt::HotKeyEditQt(QWidget* parent) : QLineEdit(parent) {
  // The context menu, drops and input methods would put text in the field without passing
  // keyPressEvent, so all three are off.
  setContextMenuPolicy(Qt::NoContextMenu);
  setAcceptDrops(false);
  setAttribute(Qt::WA_InputMethodEnabled, false);
}

void HotKeyEditQt::SetValue(const HotKey& value) {
  value_ = value;
  setText(QString::fromStdString(HotKeyText(value)));
}

uint32_t HotKeyEditQt::VirtualKeyOf(int qtKey, uint32_t nativeKeySym) {
  if (uint32_t vk = ShortCut::VirtualKeyOfKeySym(nativeKeySym)) return vk;
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return uint32_t('A' + (qtKey - Qt::Key_A));
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return uint32_t('0' + (qtKey - Qt::Key_0));
  // The function keys are consecutive in both numberings: F5 gives 0x70 + 4 = 0x74.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return uint32_t(0x70 + (qtKey - Qt::Key_F1));
  switch (qtKey) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
  }
}

void HotKeyEditQt::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  const bool shift = mods & Qt::ShiftModifier;
  const bool ctrl = mods & Qt::ControlModifier;
  const bool alt = mods & Qt::AltModifier;
  const int key = event->key();
  // Accepted even when nothing is stored, so that the key does not go on to the parent dialog.
  event->accept();
  if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
      key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock) {
    return;  // a modifier alone is no combination yet
  }
  HotKey value;
  // A bare Backspace or Delete skips this block and leaves the value empty; with a modifier, as in
  // Ctrl+Delete, it is an ordinary combination.
  if (!((key == Qt::Key_Backspace || key == Qt::Key_Delete) && !shift && !ctrl && !alt)) {
    const uint32_t vk = VirtualKeyOf(key, event->nativeVirtualKey());
    if (vk == 0) return;
    value = ShortCut::ToHotKey(ShortCut::Make(vk, shift, ctrl, alt));
    if (!value.IsSet()) return;
  }
  // Pressing the same combination again is no change, so the callback stays quiet.
  if (value == value_) return;
  SetValue(value);
  if (onChange_) onChange_();
}

}  // namespace quorvane
