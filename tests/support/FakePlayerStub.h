#pragma once
// The smallest stub a recorder takes: a PE image whose one section covers the rest of the file and
// holds the player's mark, so tests need not carry the real player.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "format/PlayerStubCheck.h"
#include "util/ByteOrder.h"

namespace quorvane::test {

inline std::vector<uint8_t> FakePlayerStub(size_t size = 0x400) {
  size = std::max<size_t>(size, 0x240);
  std::vector<uint8_t> b(size, 0);
  b[0] = 'M', b[1] = 'Z';
  const uint32_t pe = 0x80;
  le::PutU32(b.data() + 0x3C, pe);
  b[pe] = 'P', b[pe + 1] = 'E';
  le::PutU16(b.data() + pe + 4, 0x8664);  // x86-64
  le::PutU16(b.data() + pe + 6, 1);       // one section
  const uint16_t optionalSize = 240;
  le::PutU16(b.data() + pe + 20, optionalSize);
  const uint32_t opt = pe + 24;
  le::PutU16(b.data() + opt, 0x20B);       // PE32+
  le::PutU32(b.data() + opt + 60, 0x200);  // SizeOfHeaders
  le::PutU32(b.data() + opt + 108, 16);    // NumberOfRvaAndSizes
  uint8_t* section = b.data() + opt + optionalSize;
  std::copy_n(".data", 5, section);
  le::PutU32(section + 16, static_cast<uint32_t>(size - 0x200));  // raw size
  le::PutU32(section + 20, 0x200);                                // raw pointer
  const std::string mark = PlayerStubCheck::Mark();
  std::copy(mark.begin(), mark.end(), b.begin() + 0x200);
  return b;
}

}  // namespace quorvane::test
