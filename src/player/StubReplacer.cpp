#include "player/StubReplacer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "format/PlayerStubCheck.h"
#include "format/RecordingFormatError.h"
#include "format/RecordingReader.h"
#include "format/StubLocator.h"
#include "util/OutputFile.h"
#include "util/Utf8Path.h"

namespace quorvane {

namespace {

namespace fs = std::filesystem;

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  const fs::path pathA = PathFromUtf8(a), pathB = PathFromUtf8(b);
  if (fs::equivalent(pathA, pathB, ec)) return true;
  // A file not there yet can still be named two ways ("x" and "./x").
  return fs::weakly_canonical(pathA, ec) == fs::weakly_canonical(pathB, ec) && !ec;
}

// Runs `read`, putting the file's name in front of a format error that does not name it.
template <typename Read>
auto Named(const std::string& path, Read read) {
  try {
    return read();
  } catch (const RecordingFormatError& e) {
    if (std::string(e.what()).find(path) != std::string::npos) throw;
    throw RecordingFormatError(path + ": " + e.what());
  }
}

// Copies `length` bytes of `path` from `offset` to the end of `out`.
void CopyRange(const std::string& path, int64_t offset, int64_t length, OutputFile& out) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  if (!in || !in.seekg(offset)) throw FileError(path + ": cannot read");
  std::vector<char> buffer(1 << 20);
  while (length > 0) {
    const auto n = static_cast<std::streamsize>(std::min<int64_t>(length, static_cast<int64_t>(buffer.size())));
    if (!in.read(buffer.data(), n)) throw FileError(path + ": cannot read (shorter than it was)");
    out.Write(buffer.data(), static_cast<size_t>(n));
    length -= n;
  }
}

}  // namespace

StubReplacer::Result StubReplacer::Replace(const std::string& stubPath, const std::string& inPath,
                                           const std::string& outPath) {
  if (SameFile(outPath, inPath)) throw std::invalid_argument("OUT is IN; the recording is never overwritten");
  if (SameFile(outPath, stubPath)) throw std::invalid_argument("OUT is STUB");
  // Only the program part of STUB: a recording given as STUB lends its head, not its data.
  const int64_t stubLength = Named(stubPath, [&] { return StubLocator::Length(stubPath); });
  // The new head runs for whoever plays the file: only a player stub is taken, as by the recorder.
  {
    std::ifstream stub(PathFromUtf8(stubPath), std::ios::binary);
    std::vector<uint8_t> program(static_cast<size_t>(stubLength));
    if (!stub.read(reinterpret_cast<char*>(program.data()), stubLength)) throw FileError(stubPath + ": cannot read");
    const std::string problem = PlayerStubCheck::Problem(program);
    if (!problem.empty()) throw std::invalid_argument(stubPath + " is not a Quorvane player stub (" + problem + ")");
  }
  const RecordingReader in = Named(inPath, [&] { return RecordingReader::Open(inPath); });
  Result r{stubLength, in.FileSize() - in.StubLength()};

  OutputFile out;
  out.Create(outPath, true);
  try {
    CopyRange(stubPath, 0, stubLength, out);
    CopyRange(inPath, in.StubLength(), r.recordingBytes, out);
    out.Close();
    // The new file must read back as the same recording behind the new head.
    const RecordingReader check = RecordingReader::Open(outPath);
    if (check.StubLength() != stubLength || check.Frames().size() != in.Frames().size())
      throw RecordingFormatError(outPath + ": the written file does not read back as the recording");
  } catch (...) {
    // No half-written recording is left behind to be sent on.
    try {
      out.Close();
    } catch (const FileError&) {
    }
    std::remove(outPath.c_str());
    throw;
  }
  return r;
}

}  // namespace quorvane
