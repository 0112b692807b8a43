#include "format/Adler32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace quorvane {
namespace {

// Agrees with zlib's sum on lengths around every step boundary (16-byte chunks, 5552-byte
// blocks), on the bytes that overflow soonest (all 0xFF), and when continued piece by piece.
TEST(Adler32, AgreesWithZlib) {
  std::mt19937 rng(7);
  std::vector<uint8_t> random(200000), ones(200000, 0xFF);
  for (auto& b : random) b = static_cast<uint8_t>(rng());
  for (const auto* data : {&random, &ones}) {
    for (size_t n : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{5551}, size_t{5552}, size_t{5553},
                     size_t{5552 * 3 + 7}, size_t{65536}, size_t{200000}}) {
      const uint32_t expected = static_cast<uint32_t>(adler32(1, data->data(), static_cast<uInt>(n)));
      EXPECT_EQ(Adler32::Update(Adler32::Initial, data->data(), n), expected) << n;
    }
  }
  uint32_t piecewise = Adler32::Initial;
  for (size_t at = 0; at < random.size(); at += 12345)
    piecewise = Adler32::Update(piecewise, random.data() + at, std::min<size_t>(12345, random.size() - at));
  EXPECT_EQ(piecewise, static_cast<uint32_t>(adler32(1, random.data(), static_cast<uInt>(random.size()))));
}

}  // namespace
}  // namespace quorvane
