#include "app/RecordCommandLine.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using Mode = RecordCommandLine::Mode;
using Backend = RecordCommandLine::Backend;

TEST(RecordCommandLineTest, DefaultsWithOnlyAnOutput) {
  const RecordCommandLine line = RecordCommandLine::Parse({"out.exe"}, true);
  ASSERT_EQ(line.GetMode(), Mode::Record) << line.Error();
  EXPECT_EQ(line.Output(), "out.exe");
  EXPECT_EQ(line.FramesPerSecond(), 6);
  EXPECT_EQ(line.BitsPerPixel(), 8);
  EXPECT_TRUE(line.MarkClicks());
  EXPECT_TRUE(line.CaptureLayeredWindows());
  EXPECT_FALSE(line.RecordSound());
  EXPECT_EQ(line.Seconds(), 0);
  EXPECT_EQ(line.StubPath(), "");
  EXPECT_EQ(line.ScreenBackend(), Backend::Automatic);
}

TEST(RecordCommandLineTest, EveryOptionInBothSpellings) {
  const RecordCommandLine line =
      RecordCommandLine::Parse({"--fps", "20", "--depth=32", "--no-clicks", "--no-layered", "--sound", "--stats",
                                "--seconds", "2.5", "--stub=head.hdf", "--backend", "portal", "--", "--odd name"},
                               true);
  ASSERT_EQ(line.GetMode(), Mode::Record) << line.Error();
  EXPECT_EQ(line.FramesPerSecond(), 20);
  EXPECT_EQ(line.BitsPerPixel(), 32);
  EXPECT_FALSE(line.MarkClicks());
  EXPECT_FALSE(line.CaptureLayeredWindows());
  EXPECT_TRUE(line.RecordSound());
  EXPECT_TRUE(line.PrintStats());
  EXPECT_EQ(line.Seconds(), 2.5);
  EXPECT_EQ(line.StubPath(), "head.hdf");
  EXPECT_EQ(line.ScreenBackend(), Backend::Portal);
  EXPECT_EQ(line.Output(), "--odd name");  // after "--" an argument is the output, however it looks
}

TEST(RecordCommandLineTest, HelpNeedsNoOutput) {
  EXPECT_EQ(RecordCommandLine::Parse({"--help"}, false).GetMode(), Mode::Help);
}

TEST(RecordCommandLineTest, RefusesWhatItCannotRecord) {
  struct Case {
    std::vector<std::string> args;
    bool backendChoice;
    std::string error;
  };
  const Case cases[] = {
      {{}, true, "OUTPUT is missing"},
      {{"a", "b"}, true, "more than one OUTPUT given"},
      {{""}, true, "OUTPUT is empty"},
      {{"--fps", "0", "o"}, true, "--fps must be 1 to 20, not \"0\""},
      {{"--fps", "21", "o"}, true, "--fps must be 1 to 20, not \"21\""},
      {{"--fps", "6x", "o"}, true, "--fps must be 1 to 20, not \"6x\""},
      {{"--depth", "24", "o"}, true, "--depth must be 4, 8, 16 or 32, not \"24\""},
      {{"--seconds", "-1", "o"}, true, "--seconds must be a positive number, not \"-1\""},
      {{"--seconds", "nan", "o"}, true, "--seconds must be a positive number, not \"nan\""},
      {{"--stub=", "o"}, true, "--stub needs a path"},
      {{"o", "--fps"}, true, "--fps needs a value"},
      {{"--sound=yes", "o"}, true, "--sound takes no value"},
      {{"--backend", "wayland", "o"}, true, "--backend must be x11 or portal, not \"wayland\""},
      {{"--backend", "x11", "o"}, false, "unknown option --backend"},  // one screen backend only
      {{"--frames", "o"}, true, "unknown option --frames"},
  };
  for (const Case& c : cases) {
    const RecordCommandLine line = RecordCommandLine::Parse(c.args, c.backendChoice);
    EXPECT_EQ(line.GetMode(), Mode::Invalid) << c.error;
    EXPECT_EQ(line.Error(), c.error);
  }
}

}  // namespace
}  // namespace quorvane
