// The staging files not yet committed are in the StagingList, which changes here only with every
// signal blocked, so that a crash or an interrupt can remove them without leaving a hidden file
// behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "util/StagedOutput.h"
#include "util/StagedOutputError.h"

namespace quorvane {

namespace {

// Blocks every signal for its lifetime.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &saved_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

void RemoveAndDie(int signal) {
  StagedOutput::RemoveAllStaging();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
  raise(signal);
}

}  // namespace

StagedOutput::StagedOutput(const std::string& path, bool replace, const std::string& input) : path_(path) {
  auto fail = [&](const std::string& why) { throw StagedOutputError(path + why); };
  struct stat at {};
  if (lstat(path.c_str(), &at) == 0) {
    struct stat in {
    }, through{};
    if (!input.empty() && stat(input.c_str(), &in) == 0 &&
        (SameFile(at, in) || (stat(path.c_str(), &through) == 0 && SameFile(through, in))))
      fail(" is the recording itself; the output needs another name");
    if (S_ISDIR(at.st_mode)) fail(" is a folder");
    if (!S_ISREG(at.st_mode) && !S_ISLNK(at.st_mode)) fail(" is not a regular file; it is not written to");
    if (!replace) fail(" exists; --force replaces it");
  } else if (errno != ENOENT) {
    fail(std::string(": ") + std::strerror(errno));
  }
  const std::filesystem::path target(path);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  auto entry = std::make_unique<StagingList::Entry>();
  entry->path = pattern;
  int fd = -1;
  {
    // Linked as soon as the file exists, so that no signal finds it unlisted.
    const SignalsHeld held;
    fd = mkostemp(entry->path.data(), O_CLOEXEC);
    if (fd >= 0) StagingList::Link(entry.get());
  }
  if (fd < 0) throw StagedOutputError("cannot write " + path + ": " + std::strerror(errno));
  // mkostemp makes the file private; give it what any new file would get.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  staging_ = entry->path;
  entry_ = entry.release();
}

StagedOutput::StagedOutput(StagedOutput&& other) noexcept
    : path_(std::move(other.path_)),
      staging_(std::move(other.staging_)),
      entry_(other.entry_),
      committed_(other.committed_) {
  other.staging_.clear();
  other.entry_ = nullptr;
}

StagedOutput::~StagedOutput() {
  if (!entry_) return;
  {
    const SignalsHeld held;
    if (!committed_) std::remove(staging_.c_str());
    StagingList::Unlink(entry_);
  }
  delete entry_;
}

void StagedOutput::Commit() {
  const SignalsHeld held;  // not removed by a signal once it carries the final name
  if (std::rename(staging_.c_str(), path_.c_str()) != 0)
    throw StagedOutputError("cannot rename " + staging_ + " to " + path_ + ": " + std::strerror(errno));
  committed_ = true;
  entry_->path.clear();
}

void StagedOutput::RemoveAllStaging() noexcept {
  StagingList::RemoveAll([](const char* path) { unlink(path); });
}

void StagedOutput::RemoveStagingOn(const int* signals, int count) {
  struct sigaction action {};
  action.sa_handler = RemoveAndDie;
  sigfillset(&action.sa_mask);
  for (int i = 0; i < count; ++i) sigaction(signals[i], &action, nullptr);
}

}  // namespace quorvane
