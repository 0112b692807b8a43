#pragma once
// A file opened for reading at offsets, without the iostreams and locale machinery that every
// recording's player stub would otherwise carry. Open and read failures throw FileError naming
// the path and the system's reason.
#include <cstddef>
#include <cstdint>
#include <string>

#include "util/OutputFile.h"

namespace quorvane {

class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens an existing file (a UTF-8 path on every platform). A folder is refused.
  void Open(const std::string& path);
  // The file's size when it was opened.
  int64_t Size() const { return size_; }
  // Reads up to `size` bytes at `offset`; fewer only where the file ends.
  size_t ReadAt(int64_t offset, void* data, size_t size) const;
  bool IsOpen() const;
  const std::string& Path() const { return path_; }

 private:
  [[noreturn]] void Fail(const char* what) const;
  intptr_t handle_ = -1;
  int64_t size_ = 0;
  std::string path_;
};

}  // namespace quorvane
