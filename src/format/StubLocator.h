#pragma once
// Where the player stub at the head of a recording ends. The file holds no pointer to the
// recording data, so the stub's length is taken from the stub's own executable headers: for ELF
// the end of its program and section header tables and of every segment's and section's file
// data; for PE the end of its headers, its section table, every section's raw data, the COFF
// symbol table and the certificate table. Both are what a linker or signer writes; a stub with
// bytes appended behind all of them is not recognised as such.
#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvane {

class InputFile;

class StubLocator {
 public:
  // The stub's length in bytes, read from the executable headers at the start of `file`. Throws
  // RecordingFormatError when the bytes are neither ELF nor PE, their headers point outside the
  // file, or the file cannot be read.
  static int64_t Length(const InputFile& file);
  // The same for a whole file held in memory.
  static int64_t Length(const uint8_t* bytes, size_t size);
  // The same for a file by name; also throws RecordingFormatError when it cannot be opened.
  static int64_t Length(const std::string& path);
};

}  // namespace quorvane
