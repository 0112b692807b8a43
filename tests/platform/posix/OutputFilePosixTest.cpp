// The recording file at the name it is given: what it may replace and what it must leave alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "util/OutputFile.h"

namespace quorvane {
namespace {

using test::TempDir;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(OutputFile, ANewFileIsCreatedExecutable) {
  TempDir dir;
  const mode_t mask = ::umask(022);
  OutputFile f;
  f.Create(dir / "rec.exe", true);
  f.Write("abc", 3);
  f.Close();
  ::umask(mask);
  EXPECT_EQ(ModeOf(dir / "rec.exe"), 0755u);
  EXPECT_EQ(test::ReadAll(dir / "rec.exe").size(), 3u);
}

TEST(OutputFile, AnExistingRegularFileIsReplacedByANewExecutableOne) {
  TempDir dir;
  test::WriteAll(dir / "rec.exe", std::vector<uint8_t>(100, 'x'));
  ::chmod((dir / "rec.exe").c_str(), 0600);
  const mode_t mask = ::umask(022);
  OutputFile f;
  f.Create(dir / "rec.exe", true);
  f.Write("ab", 2);
  f.Close();
  ::umask(mask);
  EXPECT_EQ(test::ReadAll(dir / "rec.exe"), (std::vector<uint8_t>{'a', 'b'}));
  EXPECT_EQ(ModeOf(dir / "rec.exe"), 0755u);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// Whatever lies at the name and is not a regular file is refused and left exactly as it was:
// its mode, its target's content and mode, and no file created behind a link.
TEST(OutputFile, RefusesWhatIsNotARegularFileAndLeavesItAsItWas) {
  struct Case {
    const char* name;
    std::function<bool(const TempDir&)> make;  // false: cannot be made here (skipped)
    const char* watched;                       // the path whose mode and content must not change
  };
  const Case cases[] = {
      {"fifo", [](const TempDir& d) { return ::mkfifo((d / "out").c_str(), 0644) == 0; }, "out"},
      {"character device",  // a copy of /dev/full, made only where we may (as root)
       [](const TempDir& d) { return ::mknod((d / "out").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0; }, "out"},
      {"folder", [](const TempDir& d) { return ::mkdir((d / "out").c_str(), 0755) == 0; }, "out"},
      {"link to a private file",
       [](const TempDir& d) {
         test::WriteAll(d / "victim", std::vector<uint8_t>(10, 'v'));
         return ::chmod((d / "victim").c_str(), 0600) == 0 && ::symlink("victim", (d / "out").c_str()) == 0;
       },
       "victim"},
      {"dangling link", [](const TempDir& d) { return ::symlink("target", (d / "out").c_str()) == 0; }, "out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (!c.make(dir)) {
      std::printf("skipped %s: %s\n", c.name, std::strerror(errno));
      continue;
    }
    const std::string watched = dir / c.watched;
    const mode_t before = ModeOf(watched);
    const bool isFile = std::string(c.name) == "link to a private file";
    const auto content = isFile ? test::ReadAll(watched) : std::vector<uint8_t>();  // a FIFO would block
    OutputFile f;
    try {
      f.Create(dir / "out", true);
      ADD_FAILURE() << "created";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(ModeOf(watched), before);
    if (isFile) {
      EXPECT_EQ(test::ReadAll(watched), content);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "target"));
  }
}

}  // namespace
}  // namespace quorvane
