/*
 * Joins a folder and a name, adding the preferred separator only where the folder does not already
 * end in one.
 */
#include "util/FolderPath.h"

#include <filesystem>

namespace quorvane {

char FolderPath::Separator() { return static_cast<char>(std::filesystem::path::preferred_separator); }

bool FolderPath::EndsWithSeparator(const std::string& folder) {
  return !folder.empty() && (folder.back() == '/' || folder.back() == Separator());
}

std::string FolderPath::WithTrailingSeparator(const std::string& folder) {
  // Join("", "a") thus gives the relative "a", not "/a" at the root.
  if (folder.empty() || EndsWithSeparator(folder)) return folder;
  return folder + Separator();
}

std::string FolderPath::Join(const std::string& folder, const std::string& name) {
  return WithTrailingSeparator(folder) + name;
}

}  // namespace quorvane
