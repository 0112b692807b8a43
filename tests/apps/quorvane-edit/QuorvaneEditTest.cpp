// quorvane-edit run as users run it, on recordings built here behind the real player stub: the
// edited file plays the input's own pictures (quorvane-play --png), and every refusal is one
// line, status 1, with nothing left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "edit/EditScene.h"
#include "player/PlayerProcess.h"
#include "support/TempDir.h"

namespace quorvane {
namespace {

using testing::Bytes;
using testing::EditScene;
using testing::Quote;
using testing::RunCommand;

// Player serves twice: its bytes become the stub in front of each scene, and the tests run it to
// turn recordings into pictures.
const std::string Editor = QUORVANE_EDIT;
const std::string Player = QUORVANE_PLAYER;

// The stub has to be in place before Finished lays out the file, since the recording starts with
// it.
void WriteScene(const std::string& path, int32_t bits) {
  testing::RecordingBuilder rec = EditScene::Build(bits);
  rec.stub = testing::ReadFile(Player);
  testing::WriteFile(path, rec.Finished(EditScene::Frames * EditScene::FrameMs));
}

// Each call overwrites the same frame.png and returns its bytes, so two results can be compared.
// The picture stays in `dir`, which would show up in a later Entries comparison.
Bytes Png(const test::TempDir& dir, const std::string& recording, size_t frame) {
  const std::string png = dir / "frame.png";
  const auto r = RunCommand(Player + " --png " + std::to_string(frame) + " " + Quote(recording) + " " + Quote(png));
  EXPECT_EQ(r.status, 0) << r.output;
  return testing::ReadFile(png);
}

// Names only, without descending: a new or vanished file shows, changed contents do not.
std::vector<std::string> Entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

TEST(QuorvaneEdit, CutPlaysTheInputsFrames) {
  test::TempDir dir;
  const std::string in = dir / "in.exe", out = dir / "cut.exe";
  WriteScene(in, 32);
  // The bounds use both notations, plain seconds and minutes:seconds.
  const auto r = RunCommand(Editor + " cut --from 1.25 --to 0:04.5 " + Quote(in) + " " + Quote(out));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("kept 00:00:01-00:00:05 (33 frames)"), std::string::npos) << r.output;
  struct stat st {};
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR) << "the edited recording plays itself";
  EXPECT_EQ(testing::ReadFile(out).size() > testing::ReadFile(Player).size(), true);
  // The cut starts inside input frame 12, which is kept: output frame k is input frame 12 + k, so
  // the 33 frames are 12 to 44 and k = 32 is the last.
  for (size_t k : {0, 1, 20, 32}) EXPECT_EQ(Png(dir, out, k), Png(dir, in, 12 + k)) << "frame " << k;
  const auto info = RunCommand(Player + " --info " + Quote(out));
  EXPECT_EQ(info.status, 0) << info.output;
}

TEST(QuorvaneEdit, SqueezeSaysWhatItRemoved) {
  test::TempDir dir;
  const std::string in = dir / "in.exe", out = dir / "short.exe";
  WriteScene(in, 8);
  const auto r = RunCommand(Editor + " squeeze --idle 0.5 " + Quote(in) + " " + Quote(out));
  ASSERT_EQ(r.status, 0) << r.output;
  // The whole output is compared, so one extra line fails; the span is written with an en dash,
  // unlike cut's hyphen.
  EXPECT_EQ(r.output, "removed 00:00:04\u201300:00:05, 1.3 s\n");
}

TEST(QuorvaneEdit, RedactAndDropsTogether) {
  test::TempDir dir;
  const std::string in = dir / "in.exe", out = dir / "covered.exe";
  WriteScene(in, 32);
  // Without --from the span begins at the start, so frame 5 is covered and frame 40 lies behind
  // its end.
  const auto r = RunCommand(Editor + " redact --area 40,0,24,12 --area 60,30,20,20 --fill pixelate --to 3 " +
                            "--drop-sound --drop-pointer " + Quote(in) + " " + Quote(out));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(Png(dir, out, 5), Png(dir, in, 5));
  EXPECT_EQ(Png(dir, out, 40), Png(dir, in, 40)) << "after the span the picture is the input's again";
  // A drop option counts as an edit by itself, with no command word; without one the editor says
  // "nothing to do".
  const auto drop = RunCommand(Editor + " --drop-sound " + Quote(in) + " " + Quote(dir / "quiet.exe"));
  EXPECT_EQ(drop.status, 0) << drop.output;
}

TEST(QuorvaneEdit, RefusalsAreOneLineAndLeaveNothing) {
  test::TempDir dir;
  const std::string in = dir / "in.exe";
  WriteScene(in, 32);
  // A second name for the same file: comparing paths would not reveal that OUT is IN.
  std::filesystem::create_hard_link(in, dir / "same.exe");
  testing::RecordingBuilder rec = EditScene::Build(32);
  rec.stub = testing::ReadFile(Player);
  Bytes damaged = rec.Finished(6000);
  damaged[rec.RecordEnd(20) + 12] = 9;  // frame 21's ClickCode
  testing::WriteFile(dir / "damaged.exe", damaged);
  testing::WriteFile(dir / "taken.exe", Bytes{1, 2, 3});
  // Taken after all inputs are written, so that any later difference comes from the editor.
  const std::vector<std::string> before = Entries(dir.Path());

  struct Case {
    std::string args, says;
  };
  // Shared by the cases because none may create it; a file left by one would also alter what the
  // next one meets.
  const std::string o = Quote(dir / "out.exe");
  // The refused area spans 90 + 20 = 110 across, while its rows end at 20, well within the 50 that
  // the redact test uses.
  const std::vector<Case> cases = {
      {"cut --from 1 " + Quote(in) + " " + Quote(dir / "same.exe"), "OUT is IN"},
      {"cut --from 1 " + Quote(dir / "damaged.exe") + " " + o, "damaged"},
      {"redact --area 90,10,20,10 " + Quote(in) + " " + o, "not inside the picture"},
      {"cut --from 3 --to 2 " + Quote(in) + " " + o, "--from must lie before --to"},
      {"cut --from 10 " + Quote(in) + " " + o, "behind the end"},
      {"cut --from 1 " + Quote(in) + " " + Quote(dir / "taken.exe"), "exists; --force replaces it"},
      {"cut --from 1 " + Quote(dir / "none.exe") + " " + o, "none.exe"},
      {"squeeze " + Quote(in) + " " + o, "squeeze needs --idle"},
      {Quote(in) + " " + o, "nothing to do"},
  };
  for (const Case& c : cases) {
    const auto r = RunCommand(Editor + " " + c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    // Exactly one newline: a usage text or a second message would fail here.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  }
  EXPECT_EQ(Entries(dir.Path()), before);
}

// A full disk, as a tmpfs of 256 KB in a private mount namespace (unshare maps us to root there).
TEST(QuorvaneEdit, AFullDiskLeavesNothingBehind) {
  test::TempDir dir;
  const std::string in = dir / "in.exe", small = dir / "small";
  WriteScene(in, 32);
  std::filesystem::create_directory(small);
  // Only OUT lies on the small disk, and it must outgrow 256 KB. Exit 77 marks a failed mount; the
  // status is echoed because the shell itself ends with that of ls, and -A also lists hidden
  // temporary files.
  const std::string script = "mount -t tmpfs -o size=256k none " + Quote(small) + " || exit 77; " + Editor +
                             " cut --from 1 " + Quote(in) + " " + Quote(small + "/out.exe") +
                             "; echo status=$?; ls -A " + Quote(small);
  const auto r = RunCommand("unshare -rm sh -c " + Quote(script));
  // A missing "status=" means that the editor never ran, as when unshare itself is refused.
  if (r.status == 77 || r.output.find("status=") == std::string::npos)
    GTEST_SKIP() << "no private mount namespace here: " << r.output;
  EXPECT_NE(r.output.find("No space left"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("status=1\n"), std::string::npos) << r.output;
  // "status=1\n" is 9 characters long, so what follows is the listing of the folder.
  EXPECT_EQ(r.output.substr(r.output.find("status=1\n") + 9), "") << "the folder is left empty";
}

TEST(QuorvaneEdit, HelpNamesEveryEdit) {
  const auto r = RunCommand(Editor + " --help");
  EXPECT_EQ(r.status, 0);
  for (const char* word : {"cut", "squeeze", "redact", "--drop-sound", "--drop-pointer", "--stub"})
    EXPECT_NE(r.output.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace quorvane
