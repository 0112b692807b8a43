// `quorvane-play --restub STUB IN OUT`, run as users run it: the recording in IN behind another
// player, ELF or PE, with IN left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "format/RecordingBuilder.h"
#include "format/RecordingReader.h"
#include "format/SyntheticPe.h"
#include "player/PlayerProcess.h"
#include "support/TempDir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using testing::Bytes;
using testing::Quote;
using testing::ReadFile;
using testing::RunCommand;
using testing::WriteFile;

// These tests build small recordings behind chosen stub programs, run the player's --restub on
// them as a child process, and judge the files left on disk along with the exit status and output.
// Success is checked byte for byte, by reading both recordings back and by running the result.
// Refusals are checked by exit status, a one-line message and unchanged inputs.
const std::string Player = QUORVANE_PLAYER;

// The stub has to be set before Finished, which produces the file's bytes. The stub's bytes come
// first, so a caller can find the recording at offset stub.size().
Bytes Recording(const Bytes& stub) {
  testing::RecordingBuilder rec(120, 80, 8);
  rec.AddFrame(rec.PaintRegion({0, 0, 120, 80}, 5), 10, 10);
  rec.AddFrame(rec.PaintRegion({32, 20, 92, 60}, 6), 40, 30);
  rec.stub = stub;
  return rec.Finished(200);
}

testing::CommandResult Restub(const std::string& stub, const std::string& in, const std::string& out) {
  return RunCommand(Player + " --restub " + Quote(stub) + " " + Quote(in) + " " + Quote(out));
}

TEST(Restub, PutsTheRecordingBehindAnElfOrPeStubAndLeavesInAsItWas) {
  const Bytes elf = ReadFile(Player), pe = testing::SyntheticPe(true, true);
  struct Case {
    const char* name;
    Bytes oldStub, newStub;
  };
  const Case cases[] = {
      {"ELF to PE", elf, pe},
      {"PE to ELF", testing::SyntheticPe(false), elf},
      {"ELF to ELF", ReadFile("/bin/true"), elf},
      {"PE to PE", testing::SyntheticPe(false, true), pe},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory for each case means out.exe can't be left over from the one before.
    TempDir dir;
    const Bytes in = Recording(c.oldStub);
    WriteFile(dir / "in.exe", in);
    WriteFile(dir / "stub", c.newStub);
    const auto r = Restub(dir / "stub", dir / "in.exe", dir / "out.exe");
    ASSERT_EQ(r.status, 0) << r.output;
    // Only the head may change: the new stub, then everything in IN past the old stub's length,
    // copied unaltered.
    Bytes expected = c.newStub;
    expected.insert(expected.end(), in.begin() + static_cast<std::ptrdiff_t>(c.oldStub.size()), in.end());
    EXPECT_TRUE(ReadFile(dir / "out.exe") == expected);
    EXPECT_TRUE(ReadFile(dir / "in.exe") == in);
    EXPECT_NE(fs::status(dir / "out.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
    const RecordingReader before = RecordingReader::Open(dir / "in.exe"),
                          after = RecordingReader::Open(dir / "out.exe");
    EXPECT_EQ(after.StubLength(), static_cast<int64_t>(c.newStub.size()));
    ASSERT_EQ(after.Frames().size(), 2u);
    // The second frame paints only part of the picture, so rebuilding it draws on the first frame
    // too.
    EXPECT_EQ(after.RebuildAt(1).Pixels(), before.RebuildAt(1).Pixels());
  }
}

// With the player as the new head the result is a program that plays itself; a recording given
// as STUB lends only its program, not its own recording.
TEST(Restub, TheNewFileRunsAsItsOwnPlayer) {
  TempDir dir;
  WriteFile(dir / "in.exe", Recording(testing::SyntheticPe(false)));
  WriteFile(dir / "other.exe", Recording(ReadFile(Player)));
  fs::permissions(dir / "other.exe", fs::perms::owner_all);
  const auto r = Restub(dir / "other.exe", dir / "in.exe", dir / "out.exe");
  ASSERT_EQ(r.status, 0) << r.output;
  // IN's own stub is 0x500 bytes long, so the size must be the player plus the rest of IN. Both
  // inputs hold two frames, so it is this size, not the frame count below, that shows other.exe's
  // recording was left behind.
  EXPECT_EQ(fs::file_size(dir / "out.exe"), ReadFile(Player).size() + fs::file_size(dir / "in.exe") - 0x500);
  // No recording is named on the command line, so the program has to find the one it carries.
  const auto info = RunCommand(Quote(dir / "out.exe") + " --info");
  ASSERT_EQ(info.status, 0) << info.output;
  EXPECT_NE(info.output.find("FramesFound: 2"), std::string::npos) << info.output;
}

TEST(Restub, RefusesWithoutTouchingAnything) {
  TempDir dir;
  const Bytes in = Recording(ReadFile("/bin/true"));
  WriteFile(dir / "in.exe", in);
  WriteFile(dir / "stub.exe", testing::SyntheticPe(false));
  WriteFile(dir / "text", Bytes(300, 'x'));
  // The link shares in.exe's data under an unrelated name, so comparing paths could not reveal
  // that they are the same file.
  fs::create_hard_link(dir / "in.exe", dir / "link.exe");
  struct Case {
    const char* name;
    std::string stub, in, out;
    // True where OUT must not exist after the refusal; false where it names an existing input,
    // whose contents are compared instead.
    bool outIsNew;
  };
  const Case cases[] = {
      {"OUT is IN", dir / "stub.exe", dir / "in.exe", dir / "in.exe", false},
      {"OUT is IN by another name", dir / "stub.exe", dir / "in.exe", dir.Path().string() + "/./in.exe", false},
      {"OUT is a hard link to IN", dir / "stub.exe", dir / "in.exe", dir / "link.exe", false},
      {"OUT is STUB", dir / "stub.exe", dir / "in.exe", dir / "stub.exe", false},
      {"STUB is no program", dir / "text", dir / "in.exe", dir / "out.exe", true},
      {"STUB is another program", "/bin/true", dir / "in.exe", dir / "out.exe", true},
      {"IN holds no recording", dir / "stub.exe", "/bin/true", dir / "out.exe", true},
      {"IN is missing", dir / "stub.exe", dir / "gone.exe", dir / "out.exe", true},
      {"OUT cannot be written", dir / "stub.exe", dir / "in.exe", dir / "no/such/folder/out.exe", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = Restub(c.stub, c.in, c.out);
    EXPECT_EQ(r.status, 1) << r.output;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(r.output.rfind("quorvane-play: --restub: ", 0), 0u) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    // All cases share one directory, so both inputs are compared after each run; this also covers
    // link.exe.
    EXPECT_TRUE(ReadFile(dir / "in.exe") == in);
    EXPECT_TRUE(ReadFile(dir / "stub.exe") == testing::SyntheticPe(false));
    if (c.outIsNew) {
      EXPECT_FALSE(fs::exists(c.out));
    }
  }
}

}  // namespace
}  // namespace quorvane
