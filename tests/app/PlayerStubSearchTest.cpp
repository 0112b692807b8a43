#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/PlayerStubSearch.h"
#include "support/TempDir.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;

// An installed tree under a temp root: the program in prefix/bin, the stub's installed folder as
// the install rule lays it out, and an unrelated current folder (a desktop menu's home folder).
TEST(PlayerStubSearchTest, BesideTheProgramThenTheInstalledFolderThenTheCurrentFolder) {
  struct Case {
    const char* name;
    std::vector<std::string> stubs;  // relative to the root
    std::string expected;            // relative to the root
  };
  const std::string installed =
      (fs::path("prefix/bin") / PlayerStubSearch::InstalledFolderFromPrograms() / PlayerStubSearch::StubName)
          .lexically_normal()
          .string();
  const std::vector<Case> cases = {
      {"nowhere: the current folder's, to report it missing", {}, "home/HeadFile.hdf"},
      {"installed only", {installed}, installed},
      {"beside the program", {"prefix/bin/HeadFile.hdf"}, "prefix/bin/HeadFile.hdf"},
      {"beside wins over installed", {installed, "prefix/bin/HeadFile.hdf"}, "prefix/bin/HeadFile.hdf"},
      {"beside wins over the current folder",
       {"prefix/bin/HeadFile.hdf", "home/HeadFile.hdf"},
       "prefix/bin/HeadFile.hdf"},
      {"installed wins over the current folder", {installed, "home/HeadFile.hdf"}, installed},
      {"the current folder last", {"home/HeadFile.hdf"}, "home/HeadFile.hdf"},
      {"a folder of that name is no stub", {"prefix/bin/HeadFile.hdf/", installed}, installed},
  };
  for (const Case& c : cases) {
    TempDir root;
    fs::create_directories(root.Path() / "prefix/bin");
    fs::create_directories(root.Path() / "home");
    WriteAll(root / "prefix/bin/quorvane-record", {0x7F, 'E', 'L', 'F'});
    for (const std::string& stub : c.stubs) {
      if (stub.back() == '/') {
        fs::create_directories(root.Path() / stub);
        continue;
      }
      fs::create_directories((root.Path() / stub).parent_path());
      WriteAll(root / stub, {1, 2, 3});
    }
    EXPECT_EQ(PlayerStubSearch::Find(root / "prefix/bin/quorvane-record", root / "home"), root / c.expected) << c.name;
  }
}

TEST(PlayerStubSearchTest, TheInstalledFolderLiesBesideThePrograms) {
  // bin/ and lib/quorvane/ by default; the build passes the layout it installs.
  const fs::path installed = fs::path(PlayerStubSearch::InstalledFolderFromPrograms());
  EXPECT_TRUE(installed.is_relative()) << installed;
  EXPECT_EQ(installed.filename(), "quorvane");
  EXPECT_EQ(PlayerStubSearch::Candidates("/opt/q/bin/quorvane", "/home/u"),
            (std::vector<std::string>{"/opt/q/bin/HeadFile.hdf",
                                      (fs::path("/opt/q/bin") / installed / "HeadFile.hdf").lexically_normal().string(),
                                      "/home/u/HeadFile.hdf"}));
}

TEST(PlayerStubSearchTest, WithoutTheProgramsPathOnlyTheCurrentFolder) {
  EXPECT_EQ(PlayerStubSearch::Candidates("", "/home/u"), std::vector<std::string>{"/home/u/HeadFile.hdf"});
  // An empty current folder keeps the path relative, as the stub was always named.
  EXPECT_EQ(PlayerStubSearch::Find("", ""), "HeadFile.hdf");
}

// A stub runs for whoever plays the recording: one that others could have changed, or that is no
// plain file of a player's size, is refused with its name; a missing one is the recorder's to say.
TEST(PlayerStubSearchTest, RefusesAStubOthersMayWriteOrThatIsNoPlainFile) {
  TempDir dir;
  struct Case {
    std::string name, path;
    fs::perms perms;
    std::string problem;  // empty: taken
  };
  const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
  const std::vector<Case> cases = {
      {"a plain stub", dir / "ok.hdf", rw, ""},
      {"missing", dir / "missing.hdf", rw, ""},
      {"group may write", dir / "group.hdf", rw | fs::perms::group_write, "may be changed by other users"},
      {"others may write", dir / "others.hdf", rw | fs::perms::others_write, "may be changed by other users"},
      {"a FIFO", dir / "fifo.hdf", rw, "is not a regular file"},
      {"a device", "/dev/zero", rw, "is not a regular file"},
      {"a folder", dir / "folder.hdf", rw, "is not a regular file"},
      {"too large", dir / "large.hdf", rw, "more than the 16 MB"},
      {"another user's", dir / "theirs.hdf", rw, "belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.name == "a FIFO") {
      ASSERT_EQ(mkfifo(c.path.c_str(), 0644), 0);
    } else if (c.name == "a folder") {
      fs::create_directory(c.path);
    } else if (c.path.rfind(dir.Path().string(), 0) == 0 && c.name != "missing") {
      WriteAll(c.path, {1, 2, 3});
      fs::permissions(c.path, c.perms);
      if (c.name == "too large") fs::resize_file(c.path, (uintmax_t{16} << 20) + 1);
      if (c.name == "another user's") {
        if (geteuid() != 0) continue;  // only the administrator can give a file away
        ASSERT_EQ(chown(c.path.c_str(), 65534, 65534), 0);
      }
    }
    const std::string problem = PlayerStubSearch::Problem(c.path);
    if (c.problem.empty()) {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
      EXPECT_NE(problem.find(c.path), std::string::npos) << problem;
    }
  }
}

}  // namespace
}  // namespace quorvane::test
