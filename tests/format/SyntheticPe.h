#pragma once
// A hand-made PE image for the tests of the stub locator and of giving a recording another head.
#include <algorithm>
#include <cstdint>
#include <string>

#include "format/PlayerStubCheck.h"
#include "format/RecordingBuilder.h"
#include "util/ByteOrder.h"

namespace quorvane::testing {

// A small PE32 image: headers to 0x200, two sections of raw data (.text at 0x200, 0x200 bytes;
// .data at 0x400, 0x100 bytes), and, when asked, a certificate table at 0x500.
inline Bytes SyntheticPe(bool signedImage, bool pe32plus = false) {
  Bytes b(signedImage ? 0x580 : 0x500, 0);
  b[0] = 'M', b[1] = 'Z';
  const uint32_t pe = 0x80;
  le::PutU32(b.data() + 0x3C, pe);
  b[pe] = 'P', b[pe + 1] = 'E';
  le::PutU16(b.data() + pe + 4, pe32plus ? 0x8664 : 0x14C);  // machine
  le::PutU16(b.data() + pe + 6, 2);                          // sections
  const uint16_t optionalSize = pe32plus ? 240 : 224;
  le::PutU16(b.data() + pe + 20, optionalSize);
  const uint32_t opt = pe + 24;
  le::PutU16(b.data() + opt, pe32plus ? 0x20B : 0x10B);
  le::PutU32(b.data() + opt + 60, 0x200);  // SizeOfHeaders
  const uint32_t dirs = opt + (pe32plus ? 112 : 96);
  le::PutU32(b.data() + dirs - 4, 16);  // NumberOfRvaAndSizes
  if (signedImage) {
    le::PutU32(b.data() + dirs + 32, 0x500);
    le::PutU32(b.data() + dirs + 36, 0x80);
  }
  const uint32_t table = opt + optionalSize;
  const char* names[] = {".text", ".data"};
  const uint32_t raw[][2] = {{0x200, 0x200}, {0x100, 0x400}};  // size, pointer
  for (int i = 0; i < 2; ++i) {
    uint8_t* s = b.data() + table + 40 * i;
    std::copy_n(names[i], 5, s);
    le::PutU32(s + 16, raw[i][0]);
    le::PutU32(s + 20, raw[i][1]);
  }
  for (size_t i = 0x200; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 31);
  // The player's mark, so that the image may head a recording.
  const std::string mark = PlayerStubCheck::Mark();
  std::copy(mark.begin(), mark.end(), b.begin() + 0x210);
  return b;
}

}  // namespace quorvane::testing
