#pragma once
// An output file written beside its final name and renamed onto it only when complete, so that
// a failed or interrupted write leaves nothing half-written under that name. The staging file
// is hidden (".name.XXXXXX") in the output's own folder, so that the rename stays on one file
// system; it is created fresh (never opened if it exists) and removed unless committed.
//
// Nothing is written through the final name: a link there is replaced by the rename (its target,
// or a dangling link's would-be target, is never touched), and a FIFO or device there is refused
// before anything is opened. An output that is the input by any path (the same file) is refused.
#include <string>

#include "util/StagingList.h"

namespace quorvane {

class StagedOutput {
 public:
  // Throws StagedOutputError when `path` exists and `replace` is false, is a folder, a FIFO or
  // device, is the file `input` (when given) by any name, or its folder cannot be written.
  StagedOutput(const std::string& path, bool replace, const std::string& input = {});
  ~StagedOutput();
  StagedOutput(StagedOutput&& other) noexcept;
  StagedOutput& operator=(StagedOutput&&) = delete;
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  const std::string& Path() const { return path_; }
  const std::string& StagingPath() const { return staging_; }
  // Renames the staging file onto Path(); throws StagedOutputError when that fails.
  void Commit();

  // Removes every staging file not yet committed; safe in a signal handler.
  static void RemoveAllStaging() noexcept;
  // On each of `signals`: removes the staging files, then dies of the signal as it would have.
  static void RemoveStagingOn(const int* signals, int count);

 private:
  std::string path_, staging_;
  StagingList::Entry* entry_ = nullptr;  // in the list of staging files a signal removes
  bool committed_ = false;
};

}  // namespace quorvane
