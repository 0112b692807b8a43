#pragma once
// The Adler-32 checksum that ends every zlib stream. zlib's own is scalar and takes about a
// third of the time of inflating a screen's worth of packets; this one sums 16 bytes a step
// where SSE2 is there and falls back to the plain loop elsewhere; where libdeflate is built in,
// its sum (AVX2 where the processor has it) does the work.
#include <cstddef>
#include <cstdint>

namespace quorvane {

class Adler32 {
 public:
  static constexpr uint32_t Initial = 1;
  // Continues `adler` over `size` bytes (start from Initial).
  static uint32_t Update(uint32_t adler, const uint8_t* data, size_t size);
};

}  // namespace quorvane
