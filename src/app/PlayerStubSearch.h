#pragma once
#include <string>
#include <vector>

namespace quorvane {

// Where a program finds the player stub HeadFile.hdf that heads every recording: in the current
// folder (as always), beside the running program (a build folder), then in the installed place
// relative to the running program (bin/../lib/quorvane), so that an installation under any prefix
// works, also when a desktop menu starts the program in the home folder.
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
};

}  // namespace quorvane
