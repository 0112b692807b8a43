#pragma once
// Where a Linux desktop user keeps videos, and so where the bar records by default: XDG_VIDEOS_DIR
// of $XDG_CONFIG_HOME/user-dirs.dirs (the file xdg-user-dirs keeps, with names in the user's
// language), else ~/Videos, else the home folder. A folder named there that does not exist is
// passed over, since the bar does not create its default folder.
#include <functional>
#include <string>

namespace quorvane {

class UserVideosFolder final {
 public:
  using IsFolder = std::function<bool(const std::string& path)>;

  // The folder that `key` names in the text of a user-dirs.dirs file, a shell assignment
  // KEY="$HOME/Sub" or KEY="/absolute" ($HOME expanded, backslash escapes taken); empty when the
  // key is missing or its value is neither.
  static std::string ReadUserDir(const std::string& userDirsText, const std::string& key, const std::string& home);
  static std::string Choose(const std::string& userDirsText, const std::string& home, const IsFolder& isFolder);
  // The same from this process's environment ($XDG_CONFIG_HOME, $HOME) and file system; empty
  // without a home folder.
  static std::string Find();
};

}  // namespace quorvane
