// The portable player stub (scripts/build-portable-stub.sh) on a Debian 11 desktop: the Debian 11
// root it was built in, with the test's own Xvfb. A recording that carries the stub plays there
// and shows what `--png` shows; without a display or a sound server it says so in one line. And
// what the stub asks of a desktop's C library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "format/RecordingBuilder.h"
#include "format/RecordingReader.h"
#include "player/GsmTone.h"
#include "player/PlayerProcess.h"
#include "player/PlayerWindowChecks.h"
#include "player/PngFile.h"
#include "player/PointerShape.h"
#include "player/RgbConverter.h"
#include "portable/PortableStub.h"
#include "support/TempDir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::TempDir;
using testing::Bytes;
using testing::InDebian11;
using testing::InRoot;
using testing::MissingStub;
using testing::Quote;
using testing::RecordingBuilder;
using testing::Root;
using testing::RunCommand;
using testing::Stub;
using testing::WriteRecording;

// A scene of four frames, the pointer inside the picture.
RecordingBuilder Scene() {
  RecordingBuilder rec(320, 200, 8);
  rec.AddFrame(rec.PaintRegion({0, 0, 320, 200}, 21), 30, 40);
  rec.AddFrame(rec.PaintRegion({64, 40, 320, 90}, 22), 100, 60);
  rec.AddFrame(rec.PaintRegion({32, 150, 96, 200}, 23), 200, 120);
  rec.AddFrame({}, 210, 130);
  return rec;
}

TEST(PortableStub, NeedsOnlyTheCLibraryOfGlibc231AndIsSmall) {
  if (const auto missing = MissingStub()) GTEST_SKIP() << *missing;
  const auto dynamic = RunCommand("readelf -d " + Quote(Stub));
  ASSERT_EQ(dynamic.status, 0) << dynamic.output;
  const std::set<std::string> allowed = {"libc.so.6",       "libm.so.6",  "libdl.so.2",
                                         "libpthread.so.0", "librt.so.1", "ld-linux-x86-64.so.2"};
  const std::regex needed(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
  int count = 0;
  for (std::sregex_iterator it(dynamic.output.begin(), dynamic.output.end(), needed), end; it != end; ++it, ++count)
    EXPECT_TRUE(allowed.count((*it)[1])) << (*it)[1] << " is needed:\n" << dynamic.output;
  EXPECT_GT(count, 0) << dynamic.output;

  // Every versioned symbol it takes from the C library exists in glibc 2.31.
  const auto versions = RunCommand("readelf -V -W " + Quote(Stub));
  ASSERT_EQ(versions.status, 0) << versions.output;
  const std::regex glibc(R"(GLIBC_(\d+)\.(\d+))");
  int found = 0;
  for (std::sregex_iterator it(versions.output.begin(), versions.output.end(), glibc), end; it != end; ++it, ++found)
    EXPECT_TRUE(std::stoi((*it)[1]) < 2 || (std::stoi((*it)[1]) == 2 && std::stoi((*it)[2]) <= 31)) << it->str();
  EXPECT_GT(found, 0) << versions.output;

  EXPECT_LE(fs::file_size(Stub), 1'500'000u);
}

TEST(PortableStub, PlaysInDebian11ShowingWhatPngShows) {
  if (const auto missing = MissingStub()) GTEST_SKIP() << *missing;
  TempDir dir;
  RecordingBuilder rec = Scene();
  WriteRecording(rec, dir / "SCR_scene.exe", 400);
  // The picture as the stub itself writes it, in the same root.
  const auto png = RunCommand(InDebian11(Quote(dir / "SCR_scene.exe") + " --png 3 " + Quote(dir / "frame3.png")));
  ASSERT_EQ(png.status, 0) << png.output;
  int32_t w = 0, h = 0;
  std::vector<uint32_t> expected = testing::ReadPng(dir / "frame3.png", w, h);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  testing::Overlay(expected, w, h, PointerShape::Arrow(), 210, 130);

  testing::BackgroundProcess player({InRoot, Root, dir / "SCR_scene.exe"});
  const testing::Geometry g = testing::FindWindow(player);
  ASSERT_EQ(g.width, 320);
  ASSERT_EQ(g.height, 200);
  EXPECT_EQ(testing::WaitForPicture(g, expected, w, h), 0u);
  EXPECT_TRUE(player.Running());
}

// No display: one line on stderr and exit status 1.
TEST(PortableStub, WithoutADisplaySaysSoInOneLine) {
  if (const auto missing = MissingStub()) GTEST_SKIP() << *missing;
  TempDir dir;
  RecordingBuilder rec = Scene();
  WriteRecording(rec, dir / "SCR_nodisplay.exe", 400);
  for (const char* display : {"env -u DISPLAY", "env DISPLAY=:999"}) {
    SCOPED_TRACE(display);
    const auto r = RunCommand(InDebian11(std::string(display) + " " + Quote(dir / "SCR_nodisplay.exe")));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_NE(r.output.find("cannot open a window"), std::string::npos) << r.output;
  }
}

// No sound server and no sound device: one line of notice, and the recording plays silently.
TEST(PortableStub, WithoutSoundPlaysSilentlyAfterANotice) {
  if (const auto missing = MissingStub()) GTEST_SKIP() << *missing;
  TempDir dir;
  RecordingBuilder rec(160, 100, 32, true);
  rec.AddFrame(rec.PaintRegion({0, 0, 160, 100}, 7), 20, 30);
  const Bytes tone = testing::EncodeTone(15);
  rec.AddFrame({}, 20, 30, 0, tone);
  WriteRecording(rec, dir / "SCR_silent.exe", 200);
  const std::string err = dir / "stderr.txt";
  testing::BackgroundProcess player(
      {"/bin/sh", "-c",
       "exec " + InDebian11("env PULSE_SERVER=unix:/nonexistent/native " + Quote(dir / "SCR_silent.exe")) + " 2>" +
           Quote(err)});
  const testing::Geometry g = testing::FindWindow(player);
  const RecordingReader r = RecordingReader::Open(dir / "SCR_silent.exe");
  std::vector<uint32_t> expected = RgbConverter(32, {}).Convert(r.RebuildAt(1));
  testing::Overlay(expected, 160, 100, PointerShape::Arrow(), 20, 30);
  EXPECT_EQ(testing::WaitForPicture(g, expected, 160, 100), 0u);
  EXPECT_TRUE(player.Running());
  std::ifstream in(err);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_EQ(text.rfind("quorvane-play: no sound: ", 0), 0u) << text;
}

}  // namespace
}  // namespace quorvane
