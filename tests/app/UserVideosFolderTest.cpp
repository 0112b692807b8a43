#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/UserVideosFolder.h"

namespace quorvane::test {
namespace {

TEST(UserVideosFolder, TheVideosLineOfUserDirs) {
  struct Row {
    const char* text;
    const char* expected;
  };
  const Row rows[] = {
      {"XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", "/home/u/Videos"},
      // As xdg-user-dirs writes it, in the user's language, among the other folders.
      {"# This file is written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n"
       "XDG_VIDEOS_DIR=\"$HOME/视频\"\n",
       "/home/u/视频"},
      {"XDG_VIDEOS_DIR=\"/srv/films\"\r\n", "/srv/films"},
      {"  XDG_VIDEOS_DIR=\"$HOME/My \\\"Films\\\"\"\n", "/home/u/My \"Films\""},
      {"XDG_VIDEOS_DIR=\"$HOME/\"\n", "/home/u/"},                                // set to home: no folder of its own
      {"XDG_VIDEOS_DIR=\"$HOME/A\"\nXDG_VIDEOS_DIR=\"$HOME/B\"\n", "/home/u/B"},  // the last one wins
      {"#XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", ""},
      {"XDG_VIDEOS_DIR_OLD=\"$HOME/Videos\"\n", ""},
      {"XDG_VIDEOS_DIR=\"Videos\"\n", ""},  // neither $HOME/ nor absolute
      {"XDG_VIDEOS_DIR=\"$HOMEVideos\"\n", ""},
      {"XDG_VIDEOS_DIR=\"$HOME/Videos\n", ""},  // unclosed
      {"XDG_VIDEOS_DIR=$HOME/Videos\n", ""},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(UserVideosFolder::ReadUserDir(row.text, "XDG_VIDEOS_DIR", "/home/u"), row.expected);
  }
  EXPECT_EQ(UserVideosFolder::ReadUserDir("XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", "XDG_VIDEOS_DIR", ""), "");
}

TEST(UserVideosFolder, TheNamedFolderThenVideosThenHome) {
  struct Row {
    const char* text;
    std::set<std::string> folders;  // what exists
    const char* home;
    const char* expected;
  };
  const Row rows[] = {
      {"XDG_VIDEOS_DIR=\"$HOME/视频\"\n", {"/home/u/视频", "/home/u/Videos"}, "/home/u", "/home/u/视频"},
      {"XDG_VIDEOS_DIR=\"$HOME/视频\"\n", {"/home/u/Videos"}, "/home/u", "/home/u/Videos"},  // named, not made
      {"", {"/home/u/Videos"}, "/home/u", "/home/u/Videos"},
      {"", {}, "/home/u", "/home/u"},
      {"XDG_VIDEOS_DIR=\"/srv/films\"\n", {"/srv/films"}, "", "/srv/films"},
      {"", {}, "", ""},  // no home at all: the program's own folder, as before
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " home " + row.home);
    EXPECT_EQ(UserVideosFolder::Choose(row.text, row.home,
                                       [&](const std::string& path) { return row.folders.count(path) > 0; }),
              row.expected);
  }
}

}  // namespace
}  // namespace quorvane::test
