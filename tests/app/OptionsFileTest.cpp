#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/BarFixture.h"
#include "app/IniFile.h"
#include "app/OptionsFile.h"
#include "support/TempDir.h"
#include "util/FolderPath.h"
#include "util/Utf8Path.h"

namespace quorvane::test {
namespace {

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(OptionsFilePath, InTheUsersConfigUnlessOneLiesBesideTheExecutable) {
  EXPECT_EQ(OptionsFile::PathBesideExecutable("/opt/q/quorvane"), "/opt/q/quorvane.ini");
  EXPECT_EQ(OptionsFile::PathBesideExecutable("D:/Tools/rec.exe"), "D:/Tools/rec.ini");
  struct Row {
    const char* executable;
    bool besideExists;
    const char* xdgConfigHome;
    const char* expected;
  };
  const Row rows[] = {
      // A portable copy that keeps its options beside itself goes on doing so.
      {"/opt/q/quorvane", true, "/x", "/opt/q/quorvane.ini"},
      // Otherwise the user's configuration, also where the program's folder could be written.
      {"/opt/q/quorvane", false, "/x/cfg", "/x/cfg/quorvane/quorvane.ini"},
      {"/usr/bin/quorvane", false, "", "/home/u/.config/quorvane/quorvane.ini"},
      {"/usr/bin/quorvane", false, "relative/cfg", "/home/u/.config/quorvane/quorvane.ini"},  // not absolute: ignored
      // Each program keeps a file of its own, named after it.
      {"/usr/bin/quorvane-record", false, "", "/home/u/.config/quorvane/quorvane-record.ini"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.executable) + (row.besideExists ? " beside" : "") + " " + row.xdgConfigHome);
    EXPECT_EQ(OptionsFile::ChoosePath(row.executable, row.besideExists, row.xdgConfigHome, "/home/u"), row.expected);
  }
}

// The Capture section lives beside the others: storing the portal's token rewrites that one key
// and leaves every other line, known or not, as it was.
TEST(OptionsFileCapture, TheRestoreTokenIsStoredAloneAndReadBack) {
  TempDir dir;
  const std::string path = dir / "quorvane.ini";
  OptionsFile file(path);
  EXPECT_EQ(file.ReadCapture().Backend, "");
  EXPECT_EQ(file.ReadCapture().RestoreToken, "");
  const std::string before =
      "[FormPosition]\nSelfTop=300\n[capture]\nbackend=portal\nRestoreToken=old-one\nOther=kept\n"
      "[Option]\nFrame=3\n; a comment\n";
  WriteText(path, before);
  EXPECT_EQ(file.ReadCapture().Backend, "portal");
  EXPECT_EQ(file.ReadCapture().RestoreToken, "old-one");
  file.WriteRestoreToken("2f1b7c1e-0d2a-4d5e-9a0b-6c7d8e9f0a1b");
  EXPECT_EQ(ReadText(path),
            "[FormPosition]\nSelfTop=300\n[capture]\nbackend=portal\n"
            "RestoreToken=2f1b7c1e-0d2a-4d5e-9a0b-6c7d8e9f0a1b\nOther=kept\n"
            "[Option]\nFrame=3\n; a comment\n");
  // A file without the section gets it at its end.
  WriteText(path, "[Option]\nFrame=3\n");
  file.WriteRestoreToken("abc");
  EXPECT_EQ(ReadText(path), "[Option]\nFrame=3\n[Capture]\nRestoreToken=abc\n");
  EXPECT_EQ(file.ReadCapture().RestoreToken, "abc");
  // A token that would break the file's lines is refused, and the file stays.
  EXPECT_THROW(file.WriteRestoreToken("a\nb"), std::runtime_error);
  EXPECT_EQ(file.ReadCapture().RestoreToken, "abc");
}

TEST(IniFileTest, IntegersDecimalOrHex) {
  const std::pair<const char*, std::optional<int32_t>> cases[] = {
      {"12", 12},         {"-7", -7},        {"$1F", 31}, {"0x1f", 31},
      {"0X10", 16},       {"$FFFFFFFF", -1}, {" 5 ", 5},  {"2147483647", 2147483647},
      {"2147483648", {}}, {"", {}},          {"abc", {}}, {"12abc", {}},
      {"0x", {}},         {"$", {}},         {"1.5", {}}, {"$100000000", {}}};
  for (const auto& [text, value] : cases) EXPECT_EQ(IniFile::ParseInteger(text), value) << text;
}

// The temporary file beside the options file is made anew: a name planted there (a link to
// another file, a file left by a run that died) is never written through.
TEST(IniFileTest, SavingNeverWritesThroughWhatLiesAtTheTemporaryName) {
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "planted link" : "left-over file");
#ifdef _WIN32
    if (link) continue;  // symbolic links need rights a Windows user rarely has
#endif
    TempDir dir;
    WriteText(dir / "victim", "secret\n");
    if (link)
      std::filesystem::create_symlink("victim", dir / "quorvane.ini.tmp");
    else
      WriteText(dir / "quorvane.ini.tmp", "half");
    IniFile ini(dir / "quorvane.ini");
    ini.WriteInteger("Option", "frame", 5);
    ini.Save();
    EXPECT_EQ(ReadText(dir / "victim"), "secret\n");
    EXPECT_EQ(ReadText(dir / "quorvane.ini"), "[Option]\nframe=5\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "quorvane.ini.tmp")));
  }
}

// Paths are UTF-8 text throughout; on Windows a folder named in Chinese must open as such, not
// in the ANSI code page.
TEST(IniFileTest, SavesAndLoadsInAFolderWithANonAsciiName) {
  TempDir dir;
  const std::string folder = Utf8FromPath(dir.Path()) + "/录像 Überblick";
  std::filesystem::create_directory(PathFromUtf8(folder));
  const std::string path = folder + "/quorvane.ini";
  {
    IniFile ini(path);
    ini.WriteInteger("Option", "frame", 7);
    ini.Save();
    ini.WriteInteger("Option", "frame", 8);  // and over the file just written
    ini.Save();
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(PathFromUtf8(path)));
  IniFile again(path);
  again.Load();
  EXPECT_EQ(again.ReadInteger("Option", "frame", 0), 8);
}

class OptionsFileTest : public BarFixture {};

TEST_F(OptionsFileTest, FirstRunHasTheDefaults) {
  EXPECT_FALSE(std::filesystem::exists(dir / "quorvane.ini"));
  EXPECT_EQ(bar->Options(), RecorderOptions{});
  EXPECT_EQ(view->interval, 166);
}

TEST_F(OptionsFileTest, CancelOnTheFirstRunWritesTheTwelveOptionKeys) {
  view->prepareDialog = [](FakeSetView& d) { d.onShow = [](FakeSetView&) { return false; }; };
  bar->OnStart();
  EXPECT_EQ(ReadText(dir / "quorvane.ini"),
            "[Option]\nFrame=5\nColor=1\nHotKey1=0\nHotKey2=0\nHotKey3=0\nCaptureblt=1\nSound=0\n"
            "ShowClick=1\nDynamicTray=1\nBeginTips=1\nPauseTips=1\nEndTips=1\n"
            "[Area]\nMode=primary\nMonitor=\nLeft=0\nTop=0\nWidth=0\nHeight=0\nAskAtStart=1\n");
  EXPECT_EQ(view->pressed, BarButton::Stop);
}

TEST_F(OptionsFileTest, StoredValuesHexAndOutOfRange) {
  struct Row {
    const char* text;
    RecorderOptions expected;
  };
  RecorderOptions hex;
  hex.FrameRateIndex = 15;
  hex.DepthIndex = 2;
  hex.StartHotKey = {0xFFC6, HotKey::Shift | HotKey::Control};
  hex.RecordSound = true;
  hex.MarkClicks = false;
  RecorderOptions defaults;
  const Row rows[] = {
      {"[option]\nframe=$F\nCOLOR=0x2\nHotKey1=$6078\nSound=0x1\nShowClick=0\n", hex},
      {"[Option]\nFrame=25\nColor=7\n", defaults},
      {"[Option]\nFrame=-1\nColor=abc\nSound=yes\n", defaults},
      // Editors that save UTF-8 with a byte order mark.
      {"\xEF\xBB\xBF[option]\nframe=$F\nCOLOR=0x2\nHotKey1=$6078\nSound=0x1\nShowClick=0\n", hex},
      // Hot keys beyond a shortcut's 16 bits, or naming no key, are no hot keys.
      {"[Option]\nHotKey1=$FFFFFFFF\nHotKey2=-1\nHotKey3=$E0FF\n", defaults},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    WriteText(dir / "quorvane.ini", row.text);
    CreateBar();
    EXPECT_EQ(bar->Options(), row.expected);
  }
}

TEST_F(OptionsFileTest, PositionZeroMeansTheDesignedPlace) {
  struct Row {
    const char* text;
    int32_t left, top;
  };
  const Row rows[] = {{"[FormPosition]\nSelfTop=0\nSelfLeft=0\n", 374, 149},
                      {"[FormPosition]\nSelfTop=300\nSelfLeft=0\n", 374, 300},
                      {"[FormPosition]\nSelfTop=0\nSelfLeft=$20\n", 32, 149},
                      {"[FormPosition]\nSelfTop=-5\nSelfLeft=600\n", 600, -5},
                      // A place on no screen (a screen since unplugged, a damaged file) would
                      // leave the bar out of reach: it comes back at the designed place.
                      {"[FormPosition]\nSelfTop=99999\nSelfLeft=600\n", 374, 149},
                      {"[FormPosition]\nSelfTop=300\nSelfLeft=-5000\n", 374, 149},
                      {"[FormPosition]\nSelfTop=300\nSelfLeft=1000\n", 374, 149}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    WriteText(dir / "quorvane.ini", row.text);
    CreateBar();
    EXPECT_EQ(view->left, row.left);
    EXPECT_EQ(view->top, row.top);
  }
  // A bar dragged to 0 is saved as 0 and comes back at the designed place.
  view->MoveBar({0, 0});
  view->CloseWindow();
  CreateBar();
  EXPECT_EQ(view->left, 374);
  EXPECT_EQ(view->top, 149);
}

TEST_F(OptionsFileTest, AByteOrderMarkKeepsItsSectionAndStaysInFront) {
  WriteText(dir / "quorvane.ini", "\xEF\xBB\xBF[Option]\nFrame=2\n");
  CreateBar();
  view->prepareDialog = [](FakeSetView& d) { d.onShow = [](FakeSetView&) { return false; }; };
  bar->OnStart();
  const std::string text = ReadText(dir / "quorvane.ini");
  EXPECT_EQ(text.rfind("\xEF\xBB\xBF[Option]\nFrame=2\n", 0), 0u) << text;
  EXPECT_EQ(text.find("[Option]"), text.rfind("[Option]")) << "one Option section: " << text;
}

TEST_F(OptionsFileTest, UnknownKeysSectionsAndCommentsAreKept) {
  WriteText(dir / "quorvane.ini",
            "; mine\n[Extra]\nFoo=bar\n\n[Option]\nframe=2\nCustom=$10\n\n[FormPosition]\nSelfTop=50\nOther=1\n");
  CreateBar();
  EXPECT_EQ(bar->Options().FrameRateIndex, 2);
  view->prepareDialog = [](FakeSetView& d) { d.onShow = [](FakeSetView&) { return false; }; };
  bar->OnStart();
  view->MoveBar({70, 80});
  view->CloseWindow();
  EXPECT_EQ(ReadText(dir / "quorvane.ini"),
            "; mine\n[Extra]\nFoo=bar\n\n[Option]\nframe=2\nCustom=$10\nColor=1\nHotKey1=0\nHotKey2=0\n"
            "HotKey3=0\nCaptureblt=1\nSound=0\nShowClick=1\nDynamicTray=1\nBeginTips=1\nPauseTips=1\n"
            "EndTips=1\n\n[FormPosition]\nSelfTop=80\nOther=1\nSelfLeft=70\n[Area]\nMode=primary\nMonitor=\n"
            "Left=0\nTop=0\nWidth=0\nHeight=0\nAskAtStart=1\n");
}

// What is recorded lives in a section of its own; what cannot be read gives the defaults.
TEST_F(OptionsFileTest, TheAreaSectionRoundTripsAndRefusesWhatItCannotBe) {
  RecorderOptions chosen;
  chosen.Area = AreaMode::Window;
  chosen.AreaMonitor = "HDMI-1";
  chosen.LastArea = Rect{-1280, 20, 640, 480};
  chosen.ChooseAreaAtStart = false;
  const OptionsFile file(dir / "quorvane.ini");
  file.WriteOptions(chosen);
  BarPlace place;
  RecorderOptions read;
  file.Read(place, read);
  EXPECT_EQ(read, chosen);

  struct Row {
    const char* text;
    AreaMode mode;
    Rect last;
  };
  const Row rows[] = {
      {"[Area]\nMode=area\nLeft=5\nTop=6\nWidth=70\nHeight=80\n", AreaMode::Area, Rect{5, 6, 70, 80}},
      {"[area]\nmode=monitor\n", AreaMode::Monitor, Rect{}},
      {"[Area]\nMode=everything\nWidth=-5\nHeight=10\n", AreaMode::PrimaryScreen, Rect{}},
      {"[Area]\nMode=area\nWidth=99999999\nHeight=10\n", AreaMode::Area, Rect{}},
      // Its right edge would overflow.
      {"[Area]\nMode=area\nLeft=2147483600\nWidth=100\nHeight=100\n", AreaMode::Area, Rect{}},
      {"[Area]\nMode=area\nLeft=-1280\nTop=-2147483600\nWidth=100\nHeight=100\n", AreaMode::Area, Rect{}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    WriteText(dir / "quorvane.ini", row.text);
    RecorderOptions options;
    file.Read(place, options);
    EXPECT_EQ(options.Area, row.mode);
    EXPECT_EQ(options.LastArea, row.last);
  }

  // A monitor name that would break the file's lines is not written.
  chosen.AreaMonitor = "a\nMode=area";
  file.WriteOptions(chosen);
  file.Read(place, read);
  EXPECT_EQ(read.AreaMonitor, "");
  EXPECT_EQ(read.Area, AreaMode::Window);
}

TEST_F(OptionsFileTest, AFileThatCannotBeWrittenIsReportedAfterTheDialog) {
  std::filesystem::create_directory(dir / "quorvane.ini");  // a folder in the file's place
  view->prepareDialog = [](FakeSetView& d) { d.onShow = [](FakeSetView&) { return false; }; };
  bar->OnStart();
  ASSERT_EQ(view->boxes.size(), 1u);
  EXPECT_NE(view->boxes[0].text.find("quorvane.ini"), std::string::npos) << view->boxes[0].text;
  // The position write at close ignores the same failure.
  view->boxes.clear();
  view->CloseWindow();
  EXPECT_TRUE(view->boxes.empty());
}

// The options rewritten after the dialog and the bar's position leave the Capture section alone.
TEST_F(OptionsFileTest, TheDialogsOptionsKeepTheCaptureSection) {
  WriteText(dir / "quorvane.ini", "[Capture]\nBackend=x11\nRestoreToken=t1\n");
  CreateBar();
  view->prepareDialog = [](FakeSetView& d) { d.onShow = [](FakeSetView&) { return false; }; };
  bar->OnStart();
  view->CloseWindow();
  const OptionsFile file(dir / "quorvane.ini");
  EXPECT_EQ(file.ReadCapture().Backend, "x11");
  EXPECT_EQ(file.ReadCapture().RestoreToken, "t1");
}

// A portable copy in a folder named in Chinese, and an installed one under a Chinese profile: the
// options file, its folder and the recordings land under the names given, with no stray folder
// beside them (on Windows a path read in the wrong code page makes one).
TEST_F(OptionsFileTest, NonAsciiProgramFoldersAndProfilesHoldTheOptionsAndRecordings) {
  struct Row {
    const char* what;
    std::string executable, optionsPath, recordingsFolder, expectedRecordingFolder;
  };
  const std::string root = Utf8FromPath(dir.Path());
  const Row rows[] = {
      {"portable", root + "/录像/quorvane.exe", OptionsFile::PathBesideExecutable(root + "/录像/quorvane.exe"), "",
       root + "/录像"},
      {"installed", root + "/Programs/quorvane.exe", root + "/张三/AppData/Roaming/Quorvane/quorvane.ini",
       root + "/张三/Documents", root + "/张三/Documents"},
  };
  EXPECT_EQ(rows[0].optionsPath, root + "/录像/quorvane.ini");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::create_directories(PathFromUtf8(row.executable).parent_path());
    std::filesystem::create_directories(
        PathFromUtf8(row.recordingsFolder.empty() ? row.executable : row.recordingsFolder + "/x").parent_path());
    bar.reset();
    view = std::make_unique<FakeMainView>();
    BarController::Parts parts = Parts();
    parts.executablePath = row.executable;
    parts.optionsPath = row.optionsPath;
    parts.recordingsFolder = row.recordingsFolder;
    bar = std::make_unique<BarController>(*view, std::move(parts));
    view->logic = bar.get();
    bar->OnWindowCreated();
    StartWith([](FakeSetView& d) { d.name = "rec.exe"; });
    ASSERT_EQ(State(), RecorderState::Recording) << (view->boxes.empty() ? "" : view->boxes[0].text);
    EXPECT_EQ(bar->GetRecorder().OutputPath(), FolderPath::Join(row.expectedRecordingFolder, "rec.exe"));
    bar->OnStop();
    view->CloseWindow();
    EXPECT_TRUE(view->boxes.empty()) << view->boxes[0].text;
    EXPECT_TRUE(std::filesystem::is_regular_file(PathFromUtf8(row.expectedRecordingFolder + "/rec.exe")));
    const std::string ini = ReadText(PathFromUtf8(row.optionsPath));
    EXPECT_NE(ini.find("Frame="), std::string::npos) << ini;
    EXPECT_NE(ini.find("SelfLeft="), std::string::npos) << ini;
  }
  std::vector<std::string> top;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    top.push_back(Utf8FromPath(entry.path().filename()));
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"HeadFile.hdf", "Programs", "张三", "录像"}));
}

}  // namespace
}  // namespace quorvane::test
