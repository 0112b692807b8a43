/*
 * Checks how PlayerCommand::Parse turns arguments into a mode, paths and options. A table covers
 * mode and paths for good and bad command lines; the lines after it check the options that the
 * table has no column for.
 */
#include "player/PlayerCommand.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using Mode = PlayerCommand::Mode;

TEST(PlayerCommand, ReadsEachForm) {
  struct Case {
    std::vector<std::string> args;
    // When true, the recording's path may be left out: no arguments mean Play with an empty file,
    // and --png then takes a single path, the output.
    bool carries;
    Mode mode;
    std::string file, out;
  };
  // --restub takes exactly three paths whatever `carries` says: the stub, the input and the
  // output. A rejected line leaves both paths empty.
  const Case cases[] = {
      {{}, false, Mode::Usage, "", ""},
      {{}, true, Mode::Play, "", ""},
      {{"a.exe"}, false, Mode::Play, "a.exe", ""},
      {{"a.exe", "b.exe"}, false, Mode::Usage, "", ""},
      {{"--info", "a.exe"}, false, Mode::Info, "a.exe", ""},
      {{"--info"}, false, Mode::Usage, "", ""},
      {{"--info"}, true, Mode::Info, "", ""},
      {{"--png", "3", "a.exe", "o.png"}, false, Mode::Png, "a.exe", "o.png"},
      {{"--png", "3", "o.png"}, true, Mode::Png, "", "o.png"},
      {{"--png", "x", "a.exe", "o.png"}, false, Mode::Usage, "", ""},
      {{"--png", "-1", "a.exe", "o.png"}, false, Mode::Usage, "", ""},
      {{"--bogus", "a.exe"}, false, Mode::Usage, "", ""},
      {{"--help"}, false, Mode::Help, "", ""},
      {{"--restub", "w.exe", "a.exe", "b.exe"}, true, Mode::Restub, "a.exe", "b.exe"},
      {{"--restub", "w.exe", "a.exe"}, true, Mode::Usage, "", ""},
      {{"--restub", "w.exe", "a.exe", "b.exe", "c.exe"}, false, Mode::Usage, "", ""},
  };
  for (const Case& c : cases) {
    const PlayerCommand p = PlayerCommand::Parse(c.args, c.carries);
    // Labels a failure with its arguments; it is empty for the first two rows, which differ only
    // in `carries`.
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(p.mode, c.mode) << joined;
    EXPECT_EQ(p.file, c.file) << joined;
    EXPECT_EQ(p.out, c.out) << joined;
  }
  const PlayerCommand p = PlayerCommand::Parse({"--paused", "--start", "5000", "a.exe"}, false);
  EXPECT_EQ(p.mode, Mode::Play);
  EXPECT_TRUE(p.paused);
  EXPECT_EQ(p.startMs, 5000);
  EXPECT_EQ(PlayerCommand::Parse({"--png", "12", "a", "b"}, false).frame, 12);
  EXPECT_EQ(PlayerCommand::Parse({"--restub", "w.exe", "a", "b"}, false).stub, "w.exe");
}

}  // namespace
}  // namespace quorvane
