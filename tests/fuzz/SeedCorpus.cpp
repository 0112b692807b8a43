// Writes the fuzz targets' seed files into the folder given: small recordings of every depth,
// with sound, unfinished, with a damaged FrameCount, behind ELF and PE stubs; and options files.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>
#include <string>

#include "format/RecordingBuilder.h"
#include "player/GsmTone.h"

using namespace quorvane;
using testing::Bytes;
using testing::RecordingBuilder;

namespace {

// The smallest 64-bit ELF program the stub locator takes: its header and one segment that
// covers the 120 bytes of header and program header.
Bytes ElfStub() {
  Bytes b(120, 0);
  const uint8_t ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
  std::copy(std::begin(ident), std::end(ident), b.begin());
  le::PutU16(b.data() + 0x10, 2);     // executable
  le::PutU16(b.data() + 0x12, 0x3E);  // x86-64
  le::PutU32(b.data() + 0x14, 1);
  le::PutU64(b.data() + 0x20, 64);  // program headers at 64
  le::PutU16(b.data() + 0x34, 64);
  le::PutU16(b.data() + 0x36, 56);
  le::PutU16(b.data() + 0x38, 1);
  le::PutU32(b.data() + 64, 1);         // PT_LOAD
  le::PutU64(b.data() + 64 + 32, 120);  // p_filesz
  return b;
}

// A PE32 image: headers to 0x100 and one section of raw data to 0x180.
Bytes PeStub() {
  Bytes b(0x180, 0);
  b[0] = 'M', b[1] = 'Z';
  const uint32_t pe = 0x40;
  le::PutU32(b.data() + 0x3C, pe);
  b[pe] = 'P', b[pe + 1] = 'E';
  le::PutU16(b.data() + pe + 4, 0x14C);
  le::PutU16(b.data() + pe + 6, 1);
  le::PutU16(b.data() + pe + 20, 224);
  const uint32_t opt = pe + 24;
  le::PutU16(b.data() + opt, 0x10B);
  le::PutU32(b.data() + opt + 60, 0x100);
  le::PutU32(b.data() + opt + 92, 16);
  const uint32_t table = opt + 224;
  le::PutU32(b.data() + table + 16, 0x80);
  le::PutU32(b.data() + table + 20, 0x100);
  return b;
}

RecordingBuilder Scene(int32_t bits, bool sound) {
  RecordingBuilder rec(24, 10, bits, sound);
  const int32_t ppw = 32 / bits;
  const Bytes audio = sound ? testing::EncodeTone(2) : Bytes();
  rec.AddFrame(rec.PaintRegion({0, 0, 24, 10}, 1), 3, 4, 0, audio);
  Bytes two = rec.PaintRegion({ppw, 1, ppw * 2 + 1, 3}, 2);
  testing::Append(two, rec.PaintRegion({0, 6, 24, 9}, 3));
  rec.AddFrame(two, 30, -2, 1, audio);
  rec.AddFrame({}, 5, 5, 2, audio);
  return rec;
}

void Write(const std::string& path, const Bytes& stub, const Bytes& recording) {
  Bytes file = stub;
  testing::Append(file, recording);
  testing::WriteFile(path, file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seed_corpus RECORDINGS_FOLDER OPTIONS_FOLDER\n");
    return 2;
  }
  const std::string rec = argv[1], ini = argv[2];
  const Bytes elf = ElfStub(), pe = PeStub();
  for (int bits : {4, 8, 16, 32}) Write(rec + "/depth" + std::to_string(bits), elf, Scene(bits, false).Finished(500));
  Write(rec + "/sound", elf, Scene(16, true).Finished(120));
  Write(rec + "/unfinished", elf, Scene(8, true).Unfinished());
  Write(rec + "/framecount-zeroed", elf, Scene(32, false).File(0, 500));
  Write(rec + "/pe", pe, Scene(8, false).Finished(500));
  Bytes cut = Scene(4, true).Finished(120);
  cut.resize(cut.size() - 5);
  Write(rec + "/cut", elf, cut);
  // A pointer and clicks far off the screen, where a file may put them.
  RecordingBuilder far(24, 10, 32, false);
  far.AddFrame(far.PaintRegion({0, 0, 24, 10}, 0x123456), INT32_MAX - 15, INT32_MAX - 15, 1);
  far.AddFrame({}, INT32_MIN, 3, 2);
  far.AddFrame({}, 5, INT32_MAX, 1);
  Write(rec + "/far-pointer", elf, far.Finished(300));

  const std::pair<const char*, const char*> options[] = {
      {"options",
       "[Option]\nframe=6\nCustom=$10\nColor=1\nHotKey1=0x1000\nSound=0\n\n[FormPosition]\nSelfTop=80\nSelfLeft=-3\n"},
      {"options-crlf", "; mine\r\n[Extra]\r\nFoo=bar\r\n[option]\r\nFRAME = 12 \r\n"},
  };
  for (const auto& [name, text] : options) {
    const std::string s = text;
    testing::WriteFile(ini + "/" + name, Bytes(s.begin(), s.end()));
  }
  return 0;
}
