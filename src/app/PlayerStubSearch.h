#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

// Where a program finds the player stub HeadFile.hdf that heads every recording: beside the
// running program (a build folder), then in the installed place relative to the running program
// (bin/../lib/quorvane), so that an installation under any prefix works, and only then in the
// current folder, which anyone who can write there could fill. Every recording runs its stub for
// whoever plays it, so a stub found (or named with --stub) is also checked before it is taken.
class PlayerStubSearch {
 public:
  static constexpr const char* StubName = "HeadFile.hdf";

  // The stub's installed folder as seen from the folder of the installed programs.
  static const char* InstalledFolderFromPrograms();

  // The places looked at, in order. `programPath` is the running program's full path (empty
  // when unknown: then only the current folder is looked at); an empty `currentFolder` leaves
  // the first candidate relative, to the process's current folder.
  static std::vector<std::string> Candidates(const std::string& programPath, const std::string& currentFolder);

  // The first candidate that is a file; otherwise the one in the current folder, so that a missing
  // stub is reported where it was always looked for.
  static std::string Find(const std::string& programPath, const std::string& currentFolder);

  static constexpr int64_t MaxStubBytes = int64_t{16} << 20;  // the player is about 3 MB
  // Empty when the stub at `path` may be taken (or is missing: the recorder says so); otherwise
  // why not, naming the file: not a regular file, larger than MaxStubBytes, writable by its group
  // or by others, or owned by another user (not checked on Windows).
  static std::string Problem(const std::string& path);
};

}  // namespace quorvane
