#pragma once
// Gives a recording another head: `quorvane-play --restub STUB IN OUT` writes OUT as STUB's
// program followed by IN's recording bytes (everything behind IN's own stub), so a recording
// made here can travel with a stub for another desktop (an older Linux, or Windows). IN is only
// read; OUT is written whole or not at all.
#include <cstdint>
#include <string>

namespace quorvane {

class StubReplacer {
 public:
  struct Result {
    int64_t stubBytes = 0;       // the new head
    int64_t recordingBytes = 0;  // carried over from IN
  };
  // Throws RecordingFormatError when STUB is no ELF or PE program or IN holds no readable
  // recording, FileError when a file cannot be read or written, std::invalid_argument when OUT
  // names IN or STUB.
  static Result Replace(const std::string& stubPath, const std::string& inPath, const std::string& outPath);
};

}  // namespace quorvane
