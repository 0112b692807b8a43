// The staged output on Windows: the staging file is a hidden-by-name sibling of the output,
// made with CREATE_NEW so that no existing file is taken over, and moved onto the output's
// name (MoveFileExW, replacing) only once complete.
#include <windows.h>

#include <filesystem>

#include "export/ExportError.h"
#include "export/StagedOutput.h"
#include "platform/win32/WideTextWin32.h"
#include "util/Utf8Path.h"

namespace quorvane {

StagedOutput::StagedOutput(const std::string& path, bool replace) : path_(path) {
  namespace fs = std::filesystem;
  const fs::path target = PathFromUtf8(path);
  std::error_code ec;
  const fs::file_status status = fs::status(target, ec);
  if (fs::exists(status)) {
    if (fs::is_directory(status)) throw ExportError(path + " is a folder");
    if (!replace) throw ExportError(path + " exists; --force replaces it");
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(L".");
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Appended piece by piece: GCC 12 sees an overlap in std::string's operator+ (bug 105329).
    std::string name = ".";
    name += Utf8FromPath(target.filename());
    name += '.';
    name += std::to_string(GetCurrentProcessId());
    name += '-';
    name += std::to_string(attempt);
    const fs::path candidate = folder / PathFromUtf8(name);
    const HANDLE h =
        CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      staging_ = Utf8FromPath(candidate);
      return;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
      throw ExportError("cannot write " + path + ": " + WideTextWin32::SystemMessage(error));
  }
  throw ExportError("cannot write " + path + ": no free name for its staging file");
}

StagedOutput::StagedOutput(StagedOutput&& other) noexcept
    : path_(std::move(other.path_)), staging_(std::move(other.staging_)), committed_(other.committed_) {
  other.staging_.clear();
}

StagedOutput::~StagedOutput() {
  if (!committed_ && !staging_.empty()) DeleteFileW(WideTextWin32::FromUtf8(staging_).c_str());
}

void StagedOutput::Commit() {
  if (!MoveFileExW(WideTextWin32::FromUtf8(staging_).c_str(), WideTextWin32::FromUtf8(path_).c_str(),
                   MOVEFILE_REPLACE_EXISTING))
    throw ExportError("cannot rename " + staging_ + " to " + path_ + ": " +
                      WideTextWin32::SystemMessage(GetLastError()));
  committed_ = true;
}

}  // namespace quorvane
