// The player's command-line tools, run as users run them: --info and --png on recording files
// built here byte by byte, and a recording that carries the player and plays itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "format/RecordingBuilder.h"
#include "format/RecordingReader.h"
#include "player/PlayerProcess.h"
#include "player/PngFile.h"
#include "player/RgbConverter.h"
#include "support/TempDir.h"

namespace quorvane {
namespace {

using test::TempDir;
using testing::Bytes;
using testing::ReadPng;
using testing::RecordingBuilder;
using testing::RunCommand;
using testing::WriteFile;

// Goes unquoted into shell commands, as the temporary paths do, so none of them may hold a blank.
const std::string Player = QUORVANE_PLAYER;

// Splits each line at its first ": ", so the time in StartTime keeps its colons. Lines without
// that separator are dropped, and a repeated name keeps its last value.
std::map<std::string, std::string> Fields(const std::string& text) {
  std::map<std::string, std::string> f;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(": ");
    if (colon != std::string::npos) f[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return f;
}

// Three frames: a full screen, a block over part of it, and an empty packet that moves only the
// pointer, so frame 2 shows the same screen as frame 1. The sound is 130 + 65 = 195 bytes, three
// blocks of 65 bytes and 320 samples each, hence the 960 samples expected below.
RecordingBuilder Scene(int32_t bits) {
  RecordingBuilder rec(40, 30, bits, true);
  rec.AddFrame(rec.PaintRegion({0, 0, 40, 30}, 1), 5, 6, 0, Bytes(65 * 2, 0));
  rec.AddFrame(rec.PaintRegion({8, 10, 40, 20}, 2), 7, 8, 1, Bytes(65, 0));
  rec.AddFrame({}, 9, 10);
  return rec;
}

TEST(PlayerInfo, DescribesEachKindOfFile) {
  TempDir dir;
  RecordingBuilder rec = Scene(16);
  const Bytes finished = rec.Finished(3000);
  const Bytes unfinished = rec.Unfinished();
  struct Case {
    const char* name;
    Bytes file;
    std::map<std::string, std::string> expected;
  };
  // At 16 bits a row of 40 pixels takes 80 bytes, and 30 rows take 2400. Cutting 3 bytes off the
  // end spoils only the last record, so two frames remain while the untouched header still says
  // finished; that counts as truncated, not damaged, and the tool still exits with 0.
  const Case cases[] = {
      {"finished",
       finished,
       {{"FrameCount", "3"},
        {"DurationMs", "3000"},
        {"FramesFound", "3"},
        {"Duration", "00:00:03"},
        {"Finished", "yes"},
        {"Truncated", "no"},
        {"BitsPerPixel", "16"},
        {"Width", "40"},
        {"Height", "30"},
        {"Stride", "80"},
        {"ImageSize", "2400"},
        {"DibHeaderSize", "40"},
        {"HasSound", "1"},
        {"StubLength", "0"},
        {"AudioBytes", "195"},
        {"AudioSamples", "960"},
        {"StartTime", "46371.500000 (2026-12-15 12:00:00)"}}},
      // unfinished with sound: paced by its 120 ms of sound
      {"unfinished",
       unfinished,
       {{"FrameCount", "0"}, {"DurationMs", "1024"}, {"FramesFound", "3"}, {"Finished", "no"}, {"Truncated", "no"}}},
      {"cut",
       Bytes(finished.begin(), finished.end() - 3),
       {{"FramesFound", "2"}, {"Finished", "yes"}, {"Truncated", "yes"}, {"Damaged", "no"}}},
  };
  // The tools find the recording behind its stub: give each file a real ELF one.
  const Bytes elf = testing::ReadFile("/bin/true");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = elf;
    testing::Append(file, c.file);
    WriteFile(dir / "SCR.exe", file);
    const auto r = RunCommand(Player + " --info " + dir / "SCR.exe");
    EXPECT_EQ(r.status, 0) << r.output;
    auto f = Fields(r.output);
    for (const auto& [k, v] : c.expected) {
      // The table's 0 describes the recording without a stub. The ELF put in front changes that
      // length, so it is checked after the loop.
      if (k == "StubLength") continue;
      // Indexing the map gives an empty string for a field the tool did not print, so a missing
      // field fails the comparison with its name instead of throwing.
      EXPECT_EQ(f[k], v) << k << "\n" << r.output;
    }
    EXPECT_EQ(f["StubLength"], std::to_string(elf.size()));
  }
}

TEST(PlayerInfo, MalformedFilesGiveAClearErrorAndFail) {
  TempDir dir;
  const Bytes elf = testing::ReadFile("/bin/true");
  struct Case {
    const char* name;
    Bytes file;
    const char* message;
  };
  RecordingBuilder lying = Scene(32);
  // A row of 40 pixels at 32 bits takes 160 bytes, so 7 contradicts the header's own width. It is
  // set after the frames are added, which leaves their packets as built for the right size.
  lying.header.Stride = 7;
  RecordingBuilder outside(40, 30, 32);
  // The region ends at row 31 of a 30-row screen. Its data does match its 6 rows, so only its
  // position can be the reason for the refusal.
  outside.AddFrame(outside.Region({0, 25, 40, 31}, Bytes(40 * 4 * 6)));
  RecordingBuilder garbage(40, 30, 32);
  // The first two bytes are a normal zlib header, so the failure has to come from the data after
  // it: a stored block whose length and its complement do not agree.
  garbage.AddRaw(Bytes{0x78, 0x9C, 1, 2, 3, 4, 5, 6, 7, 8});
  RecordingBuilder bomb(40, 30, 32);
  // 4800 bytes of pixels, 16 more for each of the 30 rows and one extra make 5281, which must
  // exceed what the reader lets a packet of this screen inflate to.
  bomb.AddFrame(Bytes(40 * 30 * 4 + 16 * 30 + 1, 0));
  const Case cases[] = {
      {"not a recording", Bytes(5000, 'x'), "neither ELF nor PE"},
      {"bare stub", elf, "no recording behind"},
      {"lying stride", lying.Finished(), "Stride"},
      {"region outside", outside.Finished(), "does not lie within"},
      {"garbage zlib", garbage.Finished(), "not a valid zlib stream"},
      {"inflates too far", bomb.Finished(), "inflates to more than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // These two rows are whole files already. With the ELF in front, the run of 'x' would be taken
    // for a stub and could not give the "neither ELF nor PE" message.
    Bytes file = std::string(c.name) == "not a recording" || std::string(c.name) == "bare stub" ? Bytes() : elf;
    testing::Append(file, c.file);
    WriteFile(dir / "bad.exe", file);
    const auto r = RunCommand(Player + " --info " + dir / "bad.exe");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
  EXPECT_EQ(RunCommand(Player + " --info " + dir / "missing.exe").status, 1);
  // Status 2 means the command line was not understood, while 1 means the command was understood
  // but its file failed. The bare player carries no recording, so running it without arguments is
  // a usage error too.
  EXPECT_EQ(RunCommand(Player + " --bogus").status, 2);
  const auto usage = RunCommand(Player);
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.output.find("usage: quorvane-play"), std::string::npos);
}

TEST(PlayerPng, WritesTheRebuiltScreenAtAFrame) {
  TempDir dir;
  for (int32_t bits : {4, 8, 16, 32}) {
    SCOPED_TRACE(bits);
    RecordingBuilder rec = Scene(bits);
    rec.stub = testing::ReadFile("/bin/true");
    WriteFile(dir / "SCR.exe", rec.Finished());
    const RecordingReader reader = RecordingReader::Open(dir / "SCR.exe");
    const RgbConverter conv(bits, reader.ColourTable());
    // Frame 0 needs one packet; frame 2 has none of its own, so its picture comes out right only
    // if frames 0 and 1 are applied in order.
    for (int frame : {0, 2}) {
      const auto r = RunCommand(Player + " --png " + std::to_string(frame) + " " + dir / "SCR.exe " + dir / "out.png");
      // Has to stop the test: out.png is reused, so after a failed run the comparison would read
      // the picture left by an earlier one.
      ASSERT_EQ(r.status, 0) << r.output;
      int32_t w = 0, h = 0;
      const std::vector<uint32_t> png = ReadPng(dir / "out.png", w, h);
      EXPECT_EQ(w, 40);
      EXPECT_EQ(h, 30);
      EXPECT_EQ(png, conv.Convert(reader.RebuildAt(static_cast<size_t>(frame))));
    }
    // Frame 0 and frame 2 differ by the block of frame 1.
    EXPECT_NE(conv.Convert(reader.RebuildAt(0)), conv.Convert(reader.RebuildAt(2)));
    // Frames count from 0, so with three of them 3 is the first number out of range.
    EXPECT_EQ(RunCommand(Player + " --png 3 " + dir / "SCR.exe " + dir / "out.png").status, 1);
  }
}

// A recording made of the player stub plus data reads itself, with no file named.
TEST(PlayerSelf, ARecordingCarryingThePlayerReadsItself) {
  TempDir dir;
  RecordingBuilder rec = Scene(8);
  rec.stub = testing::ReadFile(Player);
  ASSERT_FALSE(rec.stub.empty());
  WriteFile(dir / "SCR_20261215.exe", rec.Finished(1500));
  // The shell can start the file only with its execute permission set.
  std::filesystem::permissions(dir / "SCR_20261215.exe", std::filesystem::perms::owner_all);
  // With no path given, the tool has to find its own file and the data behind the player's bytes.
  const auto r = RunCommand(dir / "SCR_20261215.exe --info");
  ASSERT_EQ(r.status, 0) << r.output;
  auto f = Fields(r.output);
  EXPECT_EQ(f["StubLength"], std::to_string(rec.stub.size()));
  EXPECT_EQ(f["FramesFound"], "3");
  EXPECT_EQ(f["BitsPerPixel"], "8");
  // The player itself, bare, is no recording: it asks for a file.
  EXPECT_EQ(RunCommand(Player + " --info").status, 2);
}

// The stub travels inside every recording to desktops without our build: SDL2, libgsm, libpng
// and zlib are inside it, not beside it.
TEST(PlayerStub, CarriesItsCodecAndWindowLibrariesInside) {
  const auto r = RunCommand("ldd " + Player);
  // ldd also fails on a fully static program, so this requires a dynamic one whose library list
  // can be searched.
  ASSERT_EQ(r.status, 0) << r.output;
  // The last name includes ".so" because plain "libz" would also match libzstd.
  for (const char* lib : {"libSDL2", "libgsm", "libpng", "libz.so"})
    EXPECT_EQ(r.output.find(lib), std::string::npos) << lib << " is linked dynamically:\n" << r.output;
}

}  // namespace
}  // namespace quorvane
