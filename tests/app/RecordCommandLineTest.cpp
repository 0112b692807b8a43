/*
 * Feeds argument lists to RecordCommandLine::Parse and reads the outcome back through the getters
 * of the object it returns. A bad command line shows as Mode::Invalid with a text in Error(), so
 * the tests look at the mode before they trust other values. The second argument of Parse says
 * whether --backend exists as an option. Refusals are compared as whole strings, so rewording a
 * message means changing its row here too. MonitorList is checked with made-up monitors and needs
 * no screen.
 */
#include "app/RecordCommandLine.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using Mode = RecordCommandLine::Mode;
using Backend = RecordCommandLine::Backend;

TEST(RecordCommandLineTest, DefaultsWithOnlyAnOutput) {
  const RecordCommandLine line = RecordCommandLine::Parse({"out.exe"}, true);
  // ASSERT ends the test here if parsing failed, so the getters below are not compared on an
  // invalid line; the streamed Error() then tells why.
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
  // Values come both as the next argument ("--fps", "20") and after an equals sign ("--depth=32").
  // 20 is also the highest rate taken, as 21 is refused further down.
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
  // 2.5 has an exact binary form, so plain equality holds whatever the floating-point width.
  EXPECT_EQ(line.Seconds(), 2.5);
  EXPECT_EQ(line.StubPath(), "head.hdf");
  EXPECT_EQ(line.ScreenBackend(), Backend::Portal);
  EXPECT_EQ(line.Output(), "--odd name");  // after "--" an argument is the output, however it looks
}

TEST(RecordCommandLineTest, WhatToRecord) {
  using Kind = CaptureArea::Kind;
  // Fields that a row's option does not concern are expected at their empty values, so a monitor
  // name or window id that leaks into another kind of area fails the row.
  struct Case {
    std::vector<std::string> args;
    Kind kind;
    Rect area;
    std::string monitor;
    uint64_t window;
  };
  // A monitor is kept as the text given: "2" stays "2" and is not looked up while parsing, whereas
  // "all" becomes a kind of its own with no name. An area may start at a negative X, and 16x16 is
  // the smallest size taken. Window ids 4194311 and 0x400007 are the same number (0x400000 is
  // 4194304, plus 7), and the prefix may also be written 0X.
  const Case cases[] = {
      {{"o"}, Kind::PrimaryScreen, {}, "", 0},
      {{"--area", "-10,20,641,481", "o"}, Kind::Area, {-10, 20, 641, 481}, "", 0},  // odd sizes are fine
      {{"--area=0,0,16,16", "o"}, Kind::Area, {0, 0, 16, 16}, "", 0},
      {{"--monitor", "HDMI-A-1", "o"}, Kind::Monitor, {}, "HDMI-A-1", 0},
      {{"--monitor=2", "o"}, Kind::Monitor, {}, "2", 0},
      {{"--monitor", "all", "o"}, Kind::AllMonitors, {}, "", 0},
      {{"--window", "4194311", "o"}, Kind::Window, {}, "", 4194311},
      {{"--window", "0x400007", "o"}, Kind::Window, {}, "", 0x400007},
      {{"--window=0XABCDEF", "o"}, Kind::Window, {}, "", 0xABCDEF},
      {{"--area", "0,0,20,20", "--area", "5,5,30,30", "o"}, Kind::Area, {5, 5, 30, 30}, "", 0},  // the last wins
  };
  for (const Case& c : cases) {
    // Passing false shows that the options for what to record do not depend on the choice of
    // backend.
    const RecordCommandLine line = RecordCommandLine::Parse(c.args, false);
    ASSERT_EQ(line.GetMode(), Mode::Record) << line.Error();
    EXPECT_EQ(line.Area().What, c.kind) << c.args[0];
    EXPECT_EQ(line.Area().Area, c.area) << c.args[0];
    EXPECT_EQ(line.Area().MonitorName, c.monitor) << c.args[0];
    EXPECT_EQ(line.Area().Window, c.window) << c.args[0];
    EXPECT_FALSE(line.SelectArea());
  }
  const RecordCommandLine select = RecordCommandLine::Parse({"--select", "o"}, false);
  ASSERT_EQ(select.GetMode(), Mode::Record) << select.Error();
  EXPECT_TRUE(select.SelectArea());
  EXPECT_EQ(select.Area().What, Kind::PrimaryScreen);  // until the user has chosen
}

TEST(RecordCommandLineTest, ListingTheMonitorsNeedsNoOutput) {
  EXPECT_EQ(RecordCommandLine::Parse({"--list-monitors"}, false).GetMode(), Mode::ListMonitors);
  // --help wins although it comes second, so the mode is not simply that of the first option seen.
  EXPECT_EQ(RecordCommandLine::Parse({"--list-monitors", "--help"}, false).GetMode(), Mode::Help);
}

TEST(RecordCommandLineTest, MonitorListNamesEachMonitorOrTheWholeScreen) {
  const std::vector<Monitor> monitors = {{1, "DP-1", Rect{0, 0, 1920, 1080}, true},
                                         {2, "HDMI-1", Rect{1920, 0, 1280, 1024}, false}};
  // The size is printed before the position, the other way round from Rect: {1920, 0, 1280, 1024}
  // becomes 1280x1024+1920+0. The second argument does not show up while there are monitors to
  // list.
  EXPECT_EQ(RecordCommandLine::MonitorList(monitors, Rect{0, 0, 1920, 1080}),
            "1 DP-1 1920x1080+0+0 primary\n2 HDMI-1 1280x1024+1920+0\n");
  // With no monitors the whole-screen rectangle becomes entry 1, named "screen" and marked
  // primary, so the list is not empty.
  EXPECT_EQ(RecordCommandLine::MonitorList({}, Rect{0, 0, 800, 600}), "1 screen 800x600+0+0 primary\n");
}

TEST(RecordCommandLineTest, HelpNeedsNoOutput) {
  EXPECT_EQ(RecordCommandLine::Parse({"--help"}, false).GetMode(), Mode::Help);
}

TEST(RecordCommandLineTest, RefusesWhatItCannotRecord) {
  struct Case {
    std::vector<std::string> args;
    // Handed to Parse as its second argument; with false, --backend is refused as unknown even
    // with a valid value.
    bool backendChoice;
    std::string error;
  };
  // Numbers must use up their whole text, hence "6x", "12ab" and the trailing comma in
  // "1,2,30,40,". "nan" needs its row because comparisons with NaN are false, so a test for "zero
  // or less" alone would let it through. Window 0 is refused, which keeps 0 free to mean that no
  // window was given, and the long hex id does not fit in 64 bits. "--list-monitors=1" has no
  // OUTPUT either, yet the message is about the value.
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
      {{"--area", "1,2,3", "o"}, true, "--area must be X,Y,W,H (four whole numbers), not \"1,2,3\""},
      {{"--area", "1,2,30,40,", "o"}, true, "--area must be X,Y,W,H (four whole numbers), not \"1,2,30,40,\""},
      {{"--area", "1,2,3x,40", "o"}, true, "--area must be X,Y,W,H (four whole numbers), not \"1,2,3x,40\""},
      {{"--area", "0,0,15,100", "o"}, true, "--area must be at least 16x16, not 15x100"},
      {{"--area", "0,0,100,-20", "o"}, true, "--area must be at least 16x16, not 100x-20"},
      {{"--monitor=", "o"}, true, "--monitor needs a name or a number (see --list-monitors)"},
      {{"--window", "0", "o"}, true, "--window must be a window id, in decimal or as 0x hex, not \"0\""},
      {{"--window", "0x", "o"}, true, "--window must be a window id, in decimal or as 0x hex, not \"0x\""},
      {{"--window", "12ab", "o"}, true, "--window must be a window id, in decimal or as 0x hex, not \"12ab\""},
      {{"--window", "-5", "o"}, true, "--window must be a window id, in decimal or as 0x hex, not \"-5\""},
      {{"--window", "0x1ffffffffffffffff", "o"},
       true,
       "--window must be a window id, in decimal or as 0x hex, not \"0x1ffffffffffffffff\""},
      {{"--area", "0,0,20,20", "--window", "5", "o"},
       true,
       "--area and --window cannot be combined: one thing is recorded"},
      {{"--select", "--monitor", "1", "o"}, true, "--select and --monitor cannot be combined: one thing is recorded"},
      {{"--select=yes", "o"}, true, "--select takes no value"},
      {{"--list-monitors=1"}, true, "--list-monitors takes no value"},
  };
  for (const Case& c : cases) {
    const RecordCommandLine line = RecordCommandLine::Parse(c.args, c.backendChoice);
    // EXPECT rather than ASSERT lets the remaining rows run, and the expected message labels the
    // row that failed.
    EXPECT_EQ(line.GetMode(), Mode::Invalid) << c.error;
    EXPECT_EQ(line.Error(), c.error);
  }
}

}  // namespace
}  // namespace quorvane
