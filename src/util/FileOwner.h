#pragma once
#include <string>

namespace quorvane {

// Who owns a file and who else may write it, where the system says so.
class FileOwner {
 public:
  // True when `path` (links followed) belongs to a user other than the one running this program
  // and other than the administrator, who owns what a package installs. False when unknown, and
  // always on Windows, where files carry access lists rather than one owner that could be compared.
  static bool AnotherUser(const std::string& path);
  // True when the file's group or every user may write it. False when unknown, and always on
  // Windows, whose access lists the permission bits of the C++ library do not show.
  static bool OthersMayWrite(const std::string& path);
};

}  // namespace quorvane
