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
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) Fail("Cannot create");
  handle_ = fd;
  // An existing file keeps its old mode when truncated: a recording is a program all the same.
  if (executable) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 0111) == 0) {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      ::fchmod(fd, (st.st_mode | 0111) & ~mask);
    }
  }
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
