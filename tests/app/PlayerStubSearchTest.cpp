#include <gtest/gtest.h>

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
TEST(PlayerStubSearchTest, CurrentFolderThenBesideTheProgramThenTheInstalledFolder) {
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
      {"current folder wins", {installed, "prefix/bin/HeadFile.hdf", "home/HeadFile.hdf"}, "home/HeadFile.hdf"},
      {"a folder of that name is no stub", {"home/HeadFile.hdf/", installed}, installed},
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
  EXPECT_EQ(
      PlayerStubSearch::Candidates("/opt/q/bin/quorvane", "/home/u"),
      (std::vector<std::string>{"/home/u/HeadFile.hdf", "/opt/q/bin/HeadFile.hdf",
                                (fs::path("/opt/q/bin") / installed / "HeadFile.hdf").lexically_normal().string()}));
}

TEST(PlayerStubSearchTest, WithoutTheProgramsPathOnlyTheCurrentFolder) {
  EXPECT_EQ(PlayerStubSearch::Candidates("", "/home/u"), std::vector<std::string>{"/home/u/HeadFile.hdf"});
  // An empty current folder keeps the path relative, as the stub was always named.
  EXPECT_EQ(PlayerStubSearch::Find("", ""), "HeadFile.hdf");
}

}  // namespace
}  // namespace quorvane::test
