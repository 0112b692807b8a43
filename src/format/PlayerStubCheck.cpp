/*
 * Tests a stub for shape first and for the mark second, and reports the first problem found as
 * text, with an empty string meaning none.
 */
#include "format/PlayerStubCheck.h"

#include <algorithm>

#include "format/RecordingFormatError.h"
#include "format/StubLocator.h"

namespace quorvane {

std::string PlayerStubCheck::Mark() {
  std::string mark = "1/BUTS-REYALP-ENAVROUQ";
  std::reverse(mark.begin(), mark.end());
  return mark;
}

std::string PlayerStubCheck::Problem(const std::vector<uint8_t>& stub) {
  if (stub.empty()) return "the file is empty";
  try {
    // Length throws when the headers are neither ELF nor PE, which the catch turns into text.
    if (StubLocator::Length(stub.data(), stub.size()) != static_cast<int64_t>(stub.size()))
      return "bytes follow the program";
  } catch (const RecordingFormatError&) {
    return "it is not an ELF or PE program";
  }
  const std::string mark = Mark();
  if (std::search(stub.begin(), stub.end(), mark.begin(), mark.end()) == stub.end())
    return "it is not Quorvane's player";
  return {};
}

}  // namespace quorvane
