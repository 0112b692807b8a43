#pragma once
#include <string>

namespace quorvane {

// Who owns a file, where the system says so.
class FileOwner {
 public:
  // True when `path` (links followed) belongs to a user other than the one running this program
  // and other than the administrator, who owns what a package installs. False when unknown, and
  // always on Windows, where files carry access lists rather than one owner that could be compared.
  static bool AnotherUser(const std::string& path);
};

}  // namespace quorvane
