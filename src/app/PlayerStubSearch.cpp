/*
 * Locates the stub that heads a recording and judges whether a given stub may be used. Candidates
 * lists the paths in order of preference, Find returns the first that is a regular file, and
 * Problem names the first objection to one path. Find does not call Problem, so a caller needs
 * both.
 */
#include "app/PlayerStubSearch.h"

#include <filesystem>
#include <system_error>

#include "util/FileOwner.h"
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
  std::vector<std::string> candidates;
  const fs::path programFolder = PathFromUtf8(programPath).parent_path();
  // A bare program name has an empty parent folder; joining to it would put paths relative to the
  // current folder ahead of the intended ones.
  if (!programPath.empty() && !programFolder.empty()) {
    candidates.push_back(Utf8FromPath(programFolder / StubName));
    // With a program in /opt/q/bin and the default folder this gives
    // /opt/q/lib/quorvane/HeadFile.hdf. The ".." is removed in the text alone, without following
    // symbolic links.
    candidates.push_back(Utf8FromPath((programFolder / InstalledFolderFromPrograms() / StubName).lexically_normal()));
  }
  candidates.push_back(Utf8FromPath(PathFromUtf8(currentFolder) / StubName));
  return candidates;
}

std::string PlayerStubSearch::Find(const std::string& programPath, const std::string& currentFolder) {
  const std::vector<std::string> candidates = Candidates(programPath, currentFolder);
  for (const std::string& candidate : candidates) {
    std::error_code ec;
    // The error_code form keeps an unreadable place from throwing; it counts as no match and the
    // search goes on.
    if (std::filesystem::is_regular_file(PathFromUtf8(candidate), ec)) return candidate;
  }
  // The current folder's entry is added unconditionally, so the list is not empty and back() is
  // valid.
  return candidates.back();
}

std::string PlayerStubSearch::Problem(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(PathFromUtf8(path), ec);
  if (!fs::exists(status)) return {};
  const std::string named = "the player stub \"" + path + "\" ";
  // Looked at before the file is opened: a FIFO or a device would block or never end.
  if (!fs::is_regular_file(status)) return named + "is not a regular file";
  const uintmax_t size = fs::file_size(PathFromUtf8(path), ec);
  if (!ec && size > static_cast<uintmax_t>(MaxStubBytes))
    return named + "is " + std::to_string(size >> 20) + " MB, more than the " + std::to_string(MaxStubBytes >> 20) +
           " MB a player stub may be";
  if (FileOwner::OthersMayWrite(path))
    return named + "may be changed by other users (group or others may write it); chmod go-w makes it safe";
  if (FileOwner::AnotherUser(path)) return named + "belongs to another user";
  return {};
}

}  // namespace quorvane
