#pragma once
// A TShortCut: 16 bits holding a Windows virtual-key code in the low 13 bits and the modifier
// flags Shift 0x2000, Ctrl 0x4000, Alt 0x8000. Options store it; the hotkey service takes the
// key and the MOD_* flags; X11 knows keys by keysym, so the virtual keys a hotkey field can yield
// are mapped to and from keysyms here.
#include <cstdint>
#include <string>

namespace quorvane {

class ShortCut {
 public:
  static constexpr uint16_t ShiftBit = 0x2000;
  static constexpr uint16_t CtrlBit = 0x4000;
  static constexpr uint16_t AltBit = 0x8000;
  static constexpr uint16_t KeyMask = 0x1FFF;

  static uint32_t VirtualKey(uint16_t shortCut) { return shortCut & KeyMask; }
  // MOD_SHIFT 4, MOD_CONTROL 2, MOD_ALT 1.
  static uint32_t Modifiers(uint16_t shortCut);
  static uint16_t Make(uint32_t virtualKey, bool shift, bool ctrl, bool alt);

  // The keysym of an unshifted key for a virtual key; 0 when the key has none.
  static uint32_t KeySymOf(uint32_t virtualKey);
  // The virtual key of a keysym as a key event reports it (shifted symbols included); 0 for a
  // modifier or an unknown key.
  static uint32_t VirtualKeyOfKeySym(uint32_t keySym);

  // "Shift+Ctrl+F9"; empty for 0.
  static std::string Text(uint16_t shortCut);
};

}  // namespace quorvane
