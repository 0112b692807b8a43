#pragma once
// The options file's form of a hot key: 16 bits holding a Windows virtual-key code in the low 13
// bits and the modifier flags Shift 0x2000, Ctrl 0x4000, Alt 0x8000. Inside the program a hot
// key is a keysym with modifiers (HotKey); the two are converted here, when the options file is
// read and written. Only keys with a virtual-key code can be stored.
#include <cstdint>
#include <string>

#include "app/HotKey.h"

namespace quorvane {

class ShortCut {
 public:
  static constexpr uint16_t ShiftBit = 0x2000;
  static constexpr uint16_t CtrlBit = 0x4000;
  static constexpr uint16_t AltBit = 0x8000;
  static constexpr uint16_t KeyMask = 0x1FFF;

  static uint32_t VirtualKey(uint16_t shortCut) { return shortCut & KeyMask; }
  static uint16_t Make(uint32_t virtualKey, bool shift, bool ctrl, bool alt);

  // No hot key for 0 or a virtual key without a keysym.
  static HotKey ToHotKey(uint16_t shortCut);
  // 0 for no key or a keysym without a virtual key.
  static uint16_t FromHotKey(const HotKey& key);

  // The keysym of an unshifted key for a virtual key; 0 when the key has none.
  static uint32_t KeySymOf(uint32_t virtualKey);
  // The virtual key of a keysym as a key event reports it (shifted symbols included); 0 for a
  // modifier or an unknown key.
  static uint32_t VirtualKeyOfKeySym(uint32_t keySym);

  // "Shift+Ctrl+F9"; empty for 0.
  static std::string Text(uint16_t shortCut);
};

}  // namespace quorvane
