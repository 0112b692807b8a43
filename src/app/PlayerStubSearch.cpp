#include "app/PlayerStubSearch.h"

#include <filesystem>
#include <system_error>

#include "util/Utf8Path.h"

// Set by the build from the install layout; the default matches that layout.
#ifndef QUORVANE_STUB_FOLDER_FROM_PROGRAMS
#define QUORVANE_STUB_FOLDER_FROM_PROGRAMS "../lib/quorvane"
#endif

namespace quorvane {

const char* PlayerStubSearch::InstalledFolderFromPrograms() { return QUORVANE_STUB_FOLDER_FROM_PROGRAMS; }

std::vector<std::string> PlayerStubSearch::Candidates(const std::string& programPath,
                                                      const std::string& currentFolder) {
  namespace fs = std::filesystem;
  std::vector<std::string> candidates{Utf8FromPath(PathFromUtf8(currentFolder) / StubName)};
  const fs::path programFolder = PathFromUtf8(programPath).parent_path();
  if (!programPath.empty() && !programFolder.empty()) {
    candidates.push_back(Utf8FromPath(programFolder / StubName));
    candidates.push_back(Utf8FromPath((programFolder / InstalledFolderFromPrograms() / StubName).lexically_normal()));
  }
  return candidates;
}

std::string PlayerStubSearch::Find(const std::string& programPath, const std::string& currentFolder) {
  const std::vector<std::string> candidates = Candidates(programPath, currentFolder);
  for (const std::string& candidate : candidates) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(PathFromUtf8(candidate), ec)) return candidate;
  }
  return candidates.front();
}

}  // namespace quorvane
