#include "player/RgbConverter.h"

#include <gtest/gtest.h>

#include "player/PointerShape.h"

namespace quorvane {
namespace {

// One row of three pixels at each depth, painted through a packet like the recorder's.
FrameCanvas CanvasWith(int32_t bits, const std::vector<uint8_t>& row) {
  FrameCanvas c(3, 1, bits);
  std::vector<uint8_t> packet(16);
  RegionBlock{0, 0, 3, 1}.Encode(packet.data());
  packet.insert(packet.end(), row.begin(), row.end());
  packet.resize(16 + static_cast<size_t>(c.Stride()), 0);
  c.ApplyPacket(packet.data(), packet.size());
  return c;
}

TEST(RgbConverter, ReadsEveryDepthTheRecordingWay) {
  std::vector<uint32_t> colours(256);
  for (uint32_t i = 0; i < 256; ++i) colours[i] = 0x010203u * i;
  struct Case {
    int32_t bits;
    std::vector<uint8_t> row;
    std::vector<uint32_t> rgb;
  };
  const Case cases[] = {
      {32, {0x10, 0x20, 0x30, 0, 0xFF, 0, 0, 0, 1, 2, 3, 0}, {0x302010, 0x0000FF, 0x030201}},
      // RGB555: red 31, green 0, blue 0; pure green 31; blue 1 (widened to 8 bits: 00001 -> 8)
      {16, {0x00, 0x7C, 0xE0, 0x03, 0x01, 0x00}, {0xFF0000, 0x00FF00, 0x000008}},
      {8, {0, 5, 255}, {0, 0x050A0F, 0xFFFDFB & 0xFFFFFF}},
      // the left pixel is the high nibble
      {4, {0x1F, 0x20}, {0x010203, 0x0F1E2D, 0x020406}},
  };
  for (const Case& c : cases) {
    const RgbConverter conv(c.bits, c.bits <= 8 ? colours : std::vector<uint32_t>());
    const std::vector<uint32_t> out = conv.Convert(CanvasWith(c.bits, c.row));
    if (c.bits == 8) {
      EXPECT_EQ(out[2], colours[255]);
      EXPECT_EQ(out[1], colours[5]);
    } else {
      EXPECT_EQ(out, c.rgb) << c.bits << " bits";
    }
  }
}

TEST(PointerShape, TheArrowHasItsTipOnThePositionAndTheRingsDiffer) {
  const PointerShape a = PointerShape::Arrow();
  EXPECT_EQ(a.HotX, 0);
  EXPECT_EQ(a.HotY, 0);
  EXPECT_EQ(a.At(0, 0), PointerShape::Outline);
  EXPECT_EQ(a.At(1, 2), PointerShape::Fill);
  EXPECT_EQ(a.At(a.Width - 1, 0), 0u);
  const PointerShape left = PointerShape::ClickRing(1), right = PointerShape::ClickRing(2);
  EXPECT_EQ(left.At(left.HotX, left.HotY), 0u);  // a ring: the click point itself stays visible
  EXPECT_EQ(left.At(left.HotX + 14, left.HotY), PointerShape::LeftClick);
  EXPECT_EQ(right.At(right.HotX, right.HotY - 14), PointerShape::RightClick);
}

}  // namespace
}  // namespace quorvane
