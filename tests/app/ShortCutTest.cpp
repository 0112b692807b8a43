#include <gtest/gtest.h>

#include "app/ShortCut.h"

namespace quorvane {
namespace {

TEST(ShortCutTest, StoredFormAndHotKeyConvertBothWays) {
  const uint16_t value = ShortCut::Make(0x78, true, true, false);
  EXPECT_EQ(value, 0x6078);
  EXPECT_EQ(ShortCut::VirtualKey(value), 0x78u);
  const struct {
    uint16_t stored;
    HotKey key;
  } cases[] = {
      {0x6078, {0xFFC6, HotKey::Shift | HotKey::Control}},  // Shift+Ctrl+F9
      {0x8000 | 'A', {'a', HotKey::Alt}},
      {0x0024, {0xFF50, 0}},  // Home
      {0, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortCut::ToHotKey(c.stored), c.key) << std::hex << c.stored;
    EXPECT_EQ(ShortCut::FromHotKey(c.key), c.stored) << std::hex << c.stored;
  }
  // A stored key without a keysym is no hot key; a keysym the file cannot keep is stored as none.
  EXPECT_FALSE(ShortCut::ToHotKey(0xE0FF).IsSet());
  EXPECT_EQ(ShortCut::FromHotKey({0x1008FF11, HotKey::Control}), 0);  // a media key
}

TEST(ShortCutTest, VirtualKeysAndKeySymsMapBothWays) {
  const std::pair<uint32_t, uint32_t> cases[] = {{'A', 'a'},     {'Z', 'z'},     {'0', '0'},     {0x70, 0xFFBE},
                                                 {0x87, 0xFFD5}, {0x60, 0xFFB0}, {0x25, 0xFF51}, {0x2E, 0xFFFF},
                                                 {0x20, 0x20},   {0x13, 0xFF13}, {0xBA, ';'},    {0xDE, '\''},
                                                 {0x0D, 0xFF0D}, {0x1B, 0xFF1B}, {0x2D, 0xFF63}};
  for (const auto& [vk, sym] : cases) {
    EXPECT_EQ(ShortCut::KeySymOf(vk), sym) << std::hex << vk;
    EXPECT_EQ(ShortCut::VirtualKeyOfKeySym(sym), vk) << std::hex << sym;
  }
  // What a key event reports with Shift held still names the key.
  EXPECT_EQ(ShortCut::VirtualKeyOfKeySym('A'), uint32_t('A'));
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

}  // namespace
}  // namespace quorvane
