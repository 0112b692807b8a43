/*
 * Converts hot keys between a 16-bit shortcut, a virtual-key code with Shift, Ctrl and Alt bits,
 * and a HotKey, an X keysym with modifier flags. Digits, letters, keypad digits and function keys
 * are mapped by arithmetic, the rest by kKeys, searched in either direction. kAliases serves only
 * the way from keysym to key, so an aliased keysym returns from a round trip as the key's plain
 * one. A key without a mapping yields 0 or an empty HotKey.
 */
#include "app/ShortCut.h"

namespace quorvane {
namespace {

// A row serves both lookups and the display text, so each code must stay unique in its column: the
// lookups stop at the first match and would not reach a repeated one.
struct KeyName {
  uint32_t vk;
  uint32_t keySym;
  const char* text;
};

// Keys with a fixed keysym; letters, digits and function keys are computed.
constexpr KeyName kKeys[] = {
    {0x08, 0xFF08, "BkSp"},     {0x09, 0xFF09, "Tab"},        {0x0D, 0xFF0D, "Enter"},   {0x13, 0xFF13, "Pause"},
    {0x14, 0xFFE5, "CapsLock"}, {0x1B, 0xFF1B, "Esc"},        {0x20, 0x0020, "Space"},   {0x21, 0xFF55, "PgUp"},
    {0x22, 0xFF56, "PgDn"},     {0x23, 0xFF57, "End"},        {0x24, 0xFF50, "Home"},    {0x25, 0xFF51, "Left"},
    {0x26, 0xFF52, "Up"},       {0x27, 0xFF53, "Right"},      {0x28, 0xFF54, "Down"},    {0x2C, 0xFF61, "PrtSc"},
    {0x2D, 0xFF63, "Ins"},      {0x2E, 0xFFFF, "Del"},        {0x6A, 0xFFAA, "Num *"},   {0x6B, 0xFFAB, "Num +"},
    {0x6C, 0xFFAC, "Num ,"},    {0x6D, 0xFFAD, "Num -"},      {0x6E, 0xFFAE, "Num Del"}, {0x6F, 0xFFAF, "Num /"},
    {0x90, 0xFF7F, "NumLock"},  {0x91, 0xFF14, "ScrollLock"}, {0xBA, 0x003B, ";"},       {0xBB, 0x003D, "="},
    {0xBC, 0x002C, ","},        {0xBD, 0x002D, "-"},          {0xBE, 0x002E, "."},       {0xBF, 0x002F, "/"},
    {0xC0, 0x0060, "`"},        {0xDB, 0x005B, "["},          {0xDC, 0x005C, "\\"},      {0xDD, 0x005D, "]"},
    {0xDE, 0x0027, "'"},
};

// Keysyms a key event reports with Shift held, or from the keypad, and their key.
constexpr struct {
  // The shifted symbols pair as on a US keyboard: 0x40, "@", belongs to the 2 key. The columns are
  // different code sets: 0x21 is "!" as a keysym but PgUp as a virtual key.
  uint32_t keySym;
  uint32_t vk;
} kAliases[] = {
    {0x21, '1'},    {0x40, '2'},    {0x23, '3'},    {0x24, '4'},    {0x25, '5'},  {0x5E, '6'},  {0x26, '7'},
    {0x2A, '8'},    {0x28, '9'},    {0x29, '0'},    {0x3A, 0xBA},   {0x2B, 0xBB}, {0x3C, 0xBC}, {0x5F, 0xBD},
    {0x3E, 0xBE},   {0x3F, 0xBF},   {0x7E, 0xC0},   {0x7B, 0xDB},   {0x7C, 0xDC}, {0x7D, 0xDD}, {0x22, 0xDE},
    {0xFE20, 0x09}, {0xFF8D, 0x0D}, {0xFF13, 0x13}, {0xFF6B, 0x13},
};

}  // namespace

HotKey ShortCut::ToHotKey(uint16_t shortCut) {
  HotKey key;
  key.KeySym = KeySymOf(VirtualKey(shortCut));
  // Leaving before the modifiers are read keeps modifier bits without a known key from becoming a
  // hot key.
  if (key.KeySym == 0) return {};
  if (shortCut & ShiftBit) key.Modifiers |= HotKey::Shift;
  if (shortCut & CtrlBit) key.Modifiers |= HotKey::Control;
  if (shortCut & AltBit) key.Modifiers |= HotKey::Alt;
  return key;
}

uint16_t ShortCut::FromHotKey(const HotKey& key) {
  const uint32_t vk = VirtualKeyOfKeySym(key.KeySym);
  if (vk == 0) return 0;
  return Make(vk, key.Modifiers & HotKey::Shift, key.Modifiers & HotKey::Control, key.Modifiers & HotKey::Alt);
}

uint16_t ShortCut::Make(uint32_t virtualKey, bool shift, bool ctrl, bool alt) {
  // The mask keeps an oversized key code from spilling into the modifier bits.
  uint16_t value = uint16_t(virtualKey & KeyMask);
  if (shift) value |= ShiftBit;
  if (ctrl) value |= CtrlBit;
  if (alt) value |= AltBit;
  return value;
}

uint32_t ShortCut::KeySymOf(uint32_t vk) {
  if (vk >= '0' && vk <= '9') return vk;
  // Only capitals are letter codes here; 0x61, the character "a", is keypad 1 as a virtual key.
  if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 'a';
  if (vk >= 0x60 && vk <= 0x69) return 0xFFB0 + (vk - 0x60);  // keypad digits
  // F12 is 0x7B, 11 above 0x70, and so becomes 0xFFC9.
  if (vk >= 0x70 && vk <= 0x87) return 0xFFBE + (vk - 0x70);  // F1..F24
  for (const KeyName& k : kKeys) {
    if (k.vk == vk) return k.keySym;
  }
  return 0;
}

uint32_t ShortCut::VirtualKeyOfKeySym(uint32_t keySym) {
  if (keySym >= '0' && keySym <= '9') return keySym;
  if (keySym >= 'a' && keySym <= 'z') return keySym - 'a' + 'A';
  // With Shift or Caps Lock a letter arrives as a capital keysym; both forms must give the same
  // key.
  if (keySym >= 'A' && keySym <= 'Z') return keySym;
  if (keySym >= 0xFFB0 && keySym <= 0xFFB9) return 0x60 + (keySym - 0xFFB0);
  if (keySym >= 0xFFBE && keySym <= 0xFFD5) return 0x70 + (keySym - 0xFFBE);
  for (const KeyName& k : kKeys) {
    if (k.keySym == keySym) return k.vk;
  }
  for (const auto& a : kAliases) {
    if (a.keySym == keySym) return a.vk;
  }
  return 0;
}

std::string ShortCut::Text(uint16_t shortCut) {
  if (shortCut == 0) return {};
  std::string text;
  if (shortCut & ShiftBit) text += "Shift+";
  if (shortCut & CtrlBit) text += "Ctrl+";
  if (shortCut & AltBit) text += "Alt+";
  uint32_t vk = VirtualKey(shortCut);
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) {
    text += char(vk);
  } else if (vk >= 0x60 && vk <= 0x69) {
    text += "Num " + std::to_string(vk - 0x60);
  } else if (vk >= 0x70 && vk <= 0x87) {
    // The codes start at F1, hence the 1 added: 0x7B gives 11 + 1, "F12".
    text += "F" + std::to_string(vk - 0x70 + 1);
  } else {
    const char* name = nullptr;
    for (const KeyName& k : kKeys) {
      if (k.vk == vk) name = k.text;
    }
    if (name) {
      text += name;
    } else {
      static const char hex[] = "0123456789ABCDEF";
      // A key without a name shows its low eight bits in hexadecimal, so 0x5B reads "Key $5B".
      text += std::string("Key $") + hex[(vk >> 4) & 15] + hex[vk & 15];
    }
  }
  return text;
}

// A keysym without a virtual key turns into 0 on the way, so its text is empty even when modifiers
// are set.
std::string HotKeyText(const HotKey& key) { return ShortCut::Text(ShortCut::FromHotKey(key)); }

}  // namespace quorvane
