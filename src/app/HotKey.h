#pragma once
// A key combination as the program knows it: the key's keysym (the unshifted symbol, as X11 and
// xkbcommon name keys) and the modifiers held with it. The options file stores another form
// (see ShortCut); the conversion happens only where that file is read and written.
#include <cstdint>
#include <string>

namespace quorvane {

struct HotKey {
  static constexpr uint32_t Shift = 1;
  static constexpr uint32_t Control = 2;
  static constexpr uint32_t Alt = 4;

  uint32_t KeySym = 0;     // 0: no hot key
  uint32_t Modifiers = 0;  // Shift | Control | Alt

  bool IsSet() const { return KeySym != 0; }
  bool operator==(const HotKey&) const = default;
};

// "Shift+Ctrl+F9"; empty for no key.
std::string HotKeyText(const HotKey& key);

}  // namespace quorvane
