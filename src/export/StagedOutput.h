#pragma once
// An output file written beside its final name and renamed onto it only when complete, so that
// a failed or interrupted export leaves nothing half-written under that name. The staging file
// is hidden (".name.XXXXXX") in the output's own folder, so that the rename stays on one file
// system, and is removed unless committed.
#include <string>

namespace quorvane {

class StagedOutput {
 public:
  // Throws ExportError when `path` exists and `replace` is false, is a folder, or its folder
  // cannot be written.
  StagedOutput(const std::string& path, bool replace);
  ~StagedOutput();
  StagedOutput(StagedOutput&& other) noexcept;
  StagedOutput& operator=(StagedOutput&&) = delete;
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  const std::string& Path() const { return path_; }
  const std::string& StagingPath() const { return staging_; }
  // Renames the staging file onto Path(); throws ExportError when that fails.
  void Commit();

 private:
  std::string path_, staging_;
  bool committed_ = false;
};

}  // namespace quorvane
