#pragma once
// The fuzz targets' input as a file: one file in memory, rewritten for every input and opened by
// name as the programs open a file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace quorvane {

class FuzzInputFile {
 public:
  static const std::string& Path() { return Get().path; }

  static void Write(const uint8_t* data, size_t size) {
    const int fd = Get().fd;
    if (ftruncate(fd, 0) != 0 || (size && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))) std::abort();
  }

 private:
  struct File {
    int fd;
    std::string path;
  };
  static const File& Get() {
    static const File file = [] {
      const int fd = memfd_create("recording", 0);
      if (fd < 0) std::abort();
      return File{fd, "/proc/self/fd/" + std::to_string(fd)};
    }();
    return file;
  }
};

}  // namespace quorvane
