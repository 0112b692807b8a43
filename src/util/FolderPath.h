#pragma once
// Joining a folder and a file name with the platform's separator ('/' here, '\' on Windows,
// where '/' also ends a folder).
#include <string>

namespace quorvane {

class FolderPath {
 public:
  static char Separator();
  static bool EndsWithSeparator(const std::string& folder);
  // `folder` with one separator at its end; an empty folder stays empty.
  static std::string WithTrailingSeparator(const std::string& folder);
  static std::string Join(const std::string& folder, const std::string& name);
};

}  // namespace quorvane
