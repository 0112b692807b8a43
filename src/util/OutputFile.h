#pragma once
// The recording file, opened for writing and reading back its header. Every failure throws
// FileError naming the path and the system's reason; nothing is ever silently short.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace quorvane {

class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates `path`, or replaces an existing regular file there by a new one. A symbolic link, a
  // device, a pipe or a folder at `path` is refused (FileError) and left as it is. `executable`:
  // the file is a program (0755 less the umask).
  void Create(const std::string& path, bool executable);
  void Write(const void* data, size_t size);  // at the current position
  void ReadAt(int64_t offset, void* data, size_t size);
  void WriteAt(int64_t offset, const void* data, size_t size);
  void Truncate(int64_t length);  // also moves the position to `length`
  int64_t Position() const { return position_; }
  void Close();  // reports a failure of the final flush
  bool IsOpen() const;
  const std::string& Path() const { return path_; }

 private:
  [[noreturn]] void Fail(const char* what) const;
  intptr_t handle_ = -1;
  int64_t position_ = 0;
  std::string path_;
};

}  // namespace quorvane
