#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "util/OutputFile.h"

namespace quorvane {

namespace {
int Fd(intptr_t handle) { return static_cast<int>(handle); }
}  // namespace

OutputFile::~OutputFile() {
  if (IsOpen()) ::close(Fd(handle_));
}

bool OutputFile::IsOpen() const { return handle_ >= 0; }

void OutputFile::Fail(const char* what) const {
  throw FileError(std::string(what) + " \"" + path_ + "\": " + std::strerror(errno));
}

void OutputFile::Create(const std::string& path, bool executable) {
  if (IsOpen()) Close();
  path_ = path;
  position_ = 0;
  const mode_t mode = executable ? 0755 : 0644;  // the umask still applies
  // Only a file made here gets the mode: the name may lead to a device, a pipe or somebody
  // else's file through a symbolic link, and none of those may be written or made executable.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode))
      throw FileError("Cannot create \"" + path + "\": it is a symbolic link, not a regular file");
    if (!S_ISREG(st.st_mode)) throw FileError("Cannot create \"" + path + "\": it exists and is not a regular file");
    // An existing recording is replaced: a new file beside it, renamed over it at once.
    for (int attempt = 0;; ++attempt) {
      const std::string temp = path + ".new" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
      const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      if (fd < 0) {
        if (errno == EEXIST && attempt < 100) continue;
        Fail("Cannot create");
      }
      if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = err;
        Fail("Cannot replace");
      }
      handle_ = fd;
      return;
    }
  }
  if (errno != ENOENT) Fail("Cannot create");
  // A new name; O_EXCL also refuses a symbolic link planted there since the look.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    if (errno == EEXIST) throw FileError("Cannot create \"" + path + "\": it appeared while being created");
    Fail("Cannot create");
  }
  handle_ = fd;
}

void OutputFile::Write(const void* data, size_t size) {
  WriteAt(position_, data, size);
  position_ += static_cast<int64_t>(size);
}

void OutputFile::WriteAt(int64_t offset, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::pwrite(Fd(handle_), p, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot write to");
    }
    if (n == 0) {
      errno = ENOSPC;
      Fail("Cannot write to");
    }
    p += n;
    offset += n;
    size -= static_cast<size_t>(n);
  }
}

void OutputFile::ReadAt(int64_t offset, void* data, size_t size) {
  auto* p = static_cast<uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::pread(Fd(handle_), p, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot read back");
    }
    if (n == 0) {
      errno = EIO;
      Fail("Unexpected end of");
    }
    p += n;
    offset += n;
    size -= static_cast<size_t>(n);
  }
}

void OutputFile::Truncate(int64_t length) {
  if (::ftruncate(Fd(handle_), length) != 0) Fail("Cannot truncate");
  position_ = length;
}

void OutputFile::Close() {
  if (!IsOpen()) return;
  const int fd = Fd(handle_);
  handle_ = -1;
  if (::close(fd) != 0 && errno != EINTR) Fail("Cannot close");
}

}  // namespace quorvane
