/*
 * Checks where an executable ends when other data may follow it, using programs installed on the
 * machine and hand-made PE images. The tests run from intact images through one whole recording to
 * headers broken on purpose and then at random. Lengths are taken from memory through one helper,
 * or by file name, and a refusal must arrive as RecordingFormatError.
 */
#include "format/StubLocator.h"

#include <gtest/gtest.h>

#include <random>

#include "format/RecordingBuilder.h"
#include "format/RecordingFormatError.h"
#include "format/RecordingReader.h"
#include "format/SyntheticPe.h"
#include "support/TempDir.h"

namespace quorvane {
namespace {

using testing::Bytes;
using testing::SyntheticPe;

int64_t LengthOf(const Bytes& b) { return StubLocator::Length(b.data(), b.size()); }

// The file size is the expected value, so these programs must have nothing appended to them. The
// 5000 extra bytes must leave the answer unchanged.
TEST(StubLocator, AnElfProgramEndsWhereItsFileEnds) {
  for (const char* program : {"/bin/true", "/bin/ls", "/bin/sh"}) {
    const Bytes elf = testing::ReadFile(program);
    EXPECT_EQ(LengthOf(elf), static_cast<int64_t>(elf.size())) << program;
    Bytes withData = elf;
    testing::Append(withData, Bytes(5000, 0xAB));
    EXPECT_EQ(LengthOf(withData), static_cast<int64_t>(elf.size())) << program;
  }
}

TEST(StubLocator, APeImageEndsBehindItsLastSectionOrCertificate) {
  for (bool plus : {false, true}) {
    // The section reaching furthest decides: .data starts at 0x400 and holds 0x100 bytes, giving
    // 0x500. The certificate table adds 0x80 behind it.
    EXPECT_EQ(LengthOf(SyntheticPe(false, plus)), 0x500);
    EXPECT_EQ(LengthOf(SyntheticPe(true, plus)), 0x580);
    Bytes withData = SyntheticPe(true, plus);
    testing::Append(withData, Bytes(300, 1));
    EXPECT_EQ(LengthOf(withData), 0x580);
  }
}

TEST(StubLocator, APeStubCarriesARecordingToo) {
  test::TempDir dir;
  testing::RecordingBuilder rec(40, 10, 8);
  rec.stub = SyntheticPe(false);
  rec.AddFrame(rec.PaintRegion({4, 2, 40, 9}, 3), 7, 8, 1);
  testing::WriteFile(dir / "SCR.exe", rec.Finished());
  const RecordingReader r = RecordingReader::Open(dir / "SCR.exe");
  EXPECT_EQ(r.StubLength(), 0x500);
  ASSERT_EQ(r.Frames().size(), 1u);
  EXPECT_EQ(r.RebuildAt(0).Pixels(), rec.Screen());
}

// Headers that point outside the file, or no executable at all: a clear error each.
TEST(StubLocator, RefusesWhatIsNoStubOrPointsOutsideTheFile) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"text", Bytes(200, 'a')});
  cases.push_back({"too short", Bytes{0x7F, 'E', 'L', 'F'}});
  Bytes elf = testing::ReadFile("/bin/true");
  Bytes shoff = elf;
  le::PutU64(shoff.data() + 0x28, elf.size() + 10);  // section headers behind the end
  cases.push_back({"section table outside", shoff});
  Bytes phnum = elf;
  // 0xFFF0 entries of 56 bytes would make a table of about 3.67 MB.
  le::PutU16(phnum.data() + 0x38, 0xFFF0);
  cases.push_back({"program header count", phnum});
  Bytes elfClass = elf;
  elfClass[4] = 9;
  cases.push_back({"elf class", elfClass});
  Bytes pe = SyntheticPe(false);
  le::PutU32(pe.data() + 0x80 + 24 + 224 + 20, 0x7FFFFFF0);  // .text far behind the end
  cases.push_back({"section outside", pe});
  Bytes lfanew = SyntheticPe(false);
  // So close to the 32-bit limit that adding 24 in 32 bits would wrap round to 8, an offset inside
  // the file.
  le::PutU32(lfanew.data() + 0x3C, 0xFFFFFFF0);
  cases.push_back({"PE header outside", lfanew});
  Bytes noPe = SyntheticPe(false);
  noPe[0x80] = 'N';
  cases.push_back({"no PE signature", noPe});
  for (const Case& c : cases) EXPECT_THROW(LengthOf(c.bytes), RecordingFormatError) << c.name;
}

TEST(StubLocator, ReadsAFileByName) {
  EXPECT_EQ(StubLocator::Length("/bin/true"), static_cast<int64_t>(testing::ReadFile("/bin/true").size()));
  EXPECT_THROW(StubLocator::Length("/nonexistent/stub"), RecordingFormatError);
  // Linux lets a folder be opened for reading and fails only at the read.
  EXPECT_THROW(StubLocator::Length("/tmp"), RecordingFormatError) << "a folder is no stub";
}

// Damaged headers give a length within the file or RecordingFormatError, nothing else.
TEST(StubLocator, SurvivesDamagedHeaders) {
  std::mt19937 rng(4);
  const Bytes elf = testing::ReadFile("/bin/true"), pe = SyntheticPe(true, true);
  for (const Bytes* original : {&elf, &pe}) {
    for (int round = 0; round < 400; ++round) {
      Bytes b = *original;
      // The PE headers end at 0x1D8, so damage is kept to the first 0x400 bytes. A round may leave
      // the headers intact, hence a valid length is accepted too.
      for (int i = 0; i < 3; ++i) b[rng() % std::min<size_t>(b.size(), 0x400)] = static_cast<uint8_t>(rng());
      // The draws above hit these 64 bytes only one time in sixteen.
      if (original == &elf) b[rng() % 0x40] = static_cast<uint8_t>(rng());  // the ELF header itself
      try {
        const int64_t length = LengthOf(b);
        EXPECT_GE(length, 0);
        EXPECT_LE(length, static_cast<int64_t>(b.size()));
      } catch (const RecordingFormatError&) {
      }
    }
  }
}

}  // namespace
}  // namespace quorvane
