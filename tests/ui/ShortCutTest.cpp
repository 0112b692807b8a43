/*
 * Checks the 16-bit shortcut value and its translations into registration modifiers, X keysyms and
 * display text, then the atom table that hands out ids for names. In the value, the low byte holds
 * the virtual key and 0x2000, 0x4000 and 0x8000 stand for Shift, Ctrl and Alt.
 */
#include <gtest/gtest.h>

#include "ui/AtomTable.h"
#include "ui/ShortCut.h"

namespace quorvane {
namespace {

TEST(ShortCutTest, CtrlShiftF9) {
  const uint16_t value = ShortCut::Make(0x78, true, true, false);
  // 0x2000 + 0x4000 + 0x78 = 0x6078.
  EXPECT_EQ(value, 0x6078);
  EXPECT_EQ(ShortCut::VirtualKey(value), 0x78u);
  EXPECT_EQ(ShortCut::Modifiers(value), 6u);
  EXPECT_EQ(ShortCut::KeySymOf(0x78), 0xFFC6u);  // XK_F9
  EXPECT_EQ(ShortCut::Modifiers(0x8000 | 'A'), 1u);
}

TEST(ShortCutTest, VirtualKeysAndKeySymsMapBothWays) {
  const std::pair<uint32_t, uint32_t> cases[] = {
      {'A', 'a'},      {'Z', 'z'},      {'0', '0'},      {0x70, 0xFFBE}, {0x87, 0xFFD5},
      {0x60, 0xFFB0},  {0x25, 0xFF51},  {0x2E, 0xFFFF},  {0x20, 0x20},   {0x13, 0xFF13},
      {0xBA, ';'},     {0xDE, '\''},    {0x0D, 0xFF0D},  {0x1B, 0xFF1B},  {0x2D, 0xFF63}};
  for (const auto& [vk, sym] : cases) {
    EXPECT_EQ(ShortCut::KeySymOf(vk), sym) << std::hex << vk;
    EXPECT_EQ(ShortCut::VirtualKeyOfKeySym(sym), vk) << std::hex << sym;
  }
  // What a key event reports with Shift held still names the key.
  EXPECT_EQ(ShortCut::VirtualKeyOfKeySym('A'), uint32_t('A'));
  // Shifted characters go back to their key by the US layout: '!' shares the key of 1, and ':'
  // that of ';'.
  EXPECT_EQ(ShortCut::VirtualKeyOfKeySym('!'), uint32_t('1'));
  EXPECT_EQ(ShortCut::VirtualKeyOfKeySym(':'), 0xBAu);
  EXPECT_EQ(ShortCut::VirtualKeyOfKeySym(0xFE20), 0x09u);  // ISO_Left_Tab
  EXPECT_EQ(ShortCut::VirtualKeyOfKeySym(0xFFE1), 0u);     // Shift_L alone is no key
  EXPECT_EQ(ShortCut::KeySymOf(0x07), 0u);
}

TEST(ShortCutTest, Texts) {
  EXPECT_EQ(ShortCut::Text(0), "");
  EXPECT_EQ(ShortCut::Text(0x6078), "Shift+Ctrl+F9");
  EXPECT_EQ(ShortCut::Text(0x8000 | 'S'), "Alt+S");
  EXPECT_EQ(ShortCut::Text(0x4000 | 0x2E), "Ctrl+Del");
  EXPECT_EQ(ShortCut::Text(0x4000 | 0x63), "Ctrl+Num 3");
}

TEST(AtomTableTest, NamesShareAtomsByCountedReference) {
  AtomTable atoms;
  const uint16_t a = atoms.Add("Quorvane2");
  const uint16_t b = atoms.Add("Quorvane3");
  EXPECT_GE(a, 0xC000);
  EXPECT_NE(a, b);
  // Names match regardless of case, so this adds a second reference to the same atom. Two deletes
  // are then needed before Find returns 0, and a third one fails.
  EXPECT_EQ(atoms.Add("QUORVANE2"), a);
  EXPECT_TRUE(atoms.Delete(a));
  EXPECT_EQ(atoms.Find("quorvane2"), a) << "one reference left";
  EXPECT_TRUE(atoms.Delete(a));
  EXPECT_EQ(atoms.Find("quorvane2"), 0);
  EXPECT_FALSE(atoms.Delete(a));
  EXPECT_EQ(atoms.Add(""), 0);
}

}  // namespace
}  // namespace quorvane
