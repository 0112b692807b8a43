/*
 * Reads a file at arbitrary offsets through one descriptor kept in handle_, where a negative value
 * means closed. Open notes the size once; ReadAt uses pread, so reads move no shared file
 * position. System failures become a FileError carrying errno's text.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "util/InputFile.h"

namespace quorvane {

namespace {
int Fd(intptr_t handle) { return static_cast<int>(handle); }
}  // namespace

InputFile::~InputFile() {
  if (IsOpen()) ::close(Fd(handle_));
}

bool InputFile::IsOpen() const { return handle_ >= 0; }

void InputFile::Fail(const char* what) const {
  throw FileError(std::string(what) + " \"" + path_ + "\": " + std::strerror(errno));
}

void InputFile::Open(const std::string& path) {
  if (IsOpen()) ::close(Fd(handle_));
  handle_ = -1;
  path_ = path;
  size_ = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("Cannot open");
  handle_ = fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0) Fail("Cannot open");
  if (S_ISDIR(st.st_mode)) {
    // Opening a folder read-only succeeds, so it is refused here; the successful fstat left no
    // errno for Fail to report.
    errno = EISDIR;
    Fail("Cannot open");
  }
  size_ = static_cast<int64_t>(st.st_size);
}

size_t InputFile::ReadAt(int64_t offset, void* data, size_t size) const {
  auto* p = static_cast<uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n =
        ::pread(Fd(handle_), p + done, size - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot read");
    }
    // End of file: the caller gets a short count, not an error.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace quorvane
