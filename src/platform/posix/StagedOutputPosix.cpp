#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "export/ExportError.h"
#include "export/StagedOutput.h"

namespace quorvane {

StagedOutput::StagedOutput(const std::string& path, bool replace) : path_(path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::exists(status)) {
    if (fs::is_directory(status)) throw ExportError(path + " is a folder");
    if (!replace) throw ExportError(path + " exists; --force replaces it");
  }
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw ExportError("cannot write " + path + ": " + std::strerror(errno));
  // mkstemp makes the file private; give it what any new file would get.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  staging_ = pattern;
}

StagedOutput::StagedOutput(StagedOutput&& other) noexcept
    : path_(std::move(other.path_)), staging_(std::move(other.staging_)), committed_(other.committed_) {
  other.staging_.clear();
}

StagedOutput::~StagedOutput() {
  if (!committed_ && !staging_.empty()) std::remove(staging_.c_str());
}

void StagedOutput::Commit() {
  if (std::rename(staging_.c_str(), path_.c_str()) != 0)
    throw ExportError("cannot rename " + staging_ + " to " + path_ + ": " + std::strerror(errno));
  committed_ = true;
}

}  // namespace quorvane
