#include "format/PacketCompressor.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <utility>
#include <vector>

namespace quorvane {
namespace {

std::vector<uint8_t> ZlibInflate(const std::vector<uint8_t>& stream, size_t expected) {
  std::vector<uint8_t> out(expected + 1);
  uLongf size = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &size, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
  out.resize(size);
  return out;
}

// Whichever library compresses, every stream is one the format promises and any zlib reads:
// the head 0x78 0x9C, the packet back whole, its Adler-32 at the end. One compressor serves
// packets of every size in turn, a large one between small ones included.
TEST(PacketCompressor, WritesStreamsThatZlibInflatesToThePacket) {
  std::mt19937 rng(3);
  std::vector<uint8_t> noise(300000), screen(4 << 20);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  for (size_t i = 0; i < screen.size(); ++i) screen[i] = (i / 4) % 97 < 80 ? 0xF0 : static_cast<uint8_t>(i / 7919);
  const std::vector<uint8_t> one{42};
  PacketCompressor compressor;
  std::vector<uint8_t> stream;
  for (const std::vector<uint8_t>* packet : {&one, &std::as_const(screen), &std::as_const(noise), &one}) {
    compressor.Compress(*packet, stream);
    ASSERT_GE(stream.size(), 6u) << PacketCompressor::LibraryName();
    EXPECT_EQ(stream[0], 0x78);
    EXPECT_EQ(stream[1], 0x9C);
    EXPECT_EQ(ZlibInflate(stream, packet->size()), *packet) << packet->size();
    const uint32_t adler = static_cast<uint32_t>(adler32(1, packet->data(), static_cast<uInt>(packet->size())));
    const size_t n = stream.size();
    EXPECT_EQ(
        uint32_t{stream[n - 4]} << 24 | uint32_t{stream[n - 3]} << 16 | uint32_t{stream[n - 2]} << 8 | stream[n - 1],
        adler);
  }
  EXPECT_LT(stream.size(), 64u);
  compressor.Compress(screen, stream);
  EXPECT_LT(stream.size(), screen.size() / 10) << "a screen's worth compresses";
}

TEST(PacketCompressor, AnEmptyPacketIsTheEightByteStream) {
  PacketCompressor compressor;
  std::vector<uint8_t> stream{1, 2, 3};
  compressor.Compress(std::vector<uint8_t>(), stream);
  EXPECT_EQ(stream, (std::vector<uint8_t>{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
  EXPECT_EQ(ZlibInflate(stream, 0).size(), 0u);
}

}  // namespace
}  // namespace quorvane
