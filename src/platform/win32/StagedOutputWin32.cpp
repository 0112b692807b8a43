// The staged output on Windows: the staging file is a hidden-by-name sibling of the output,
// made with CREATE_NEW so that no existing file is taken over, and moved onto the output's
// name (MoveFileExW, replacing) only once complete. The staging files not yet committed are in
// the StagingList, so that a fatal signal of the C runtime (an abort) can remove them.
#include <windows.h>

#include <csignal>
#include <filesystem>
#include <memory>

#include "platform/win32/WideTextWin32.h"
#include "util/StagedOutput.h"
#include "util/StagedOutputError.h"
#include "util/Utf8Path.h"

namespace quorvane {

namespace {

// The file's identity (volume and index), or false when it cannot be opened.
bool FileIdentity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
  const HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  return ok;
}

bool SameFile(const std::wstring& a, const std::wstring& b) {
  BY_HANDLE_FILE_INFORMATION x{}, y{};
  return FileIdentity(a, x) && FileIdentity(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
         x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

void RemoveAndDie(int signal) {
  StagedOutput::RemoveAllStaging();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

StagedOutput::StagedOutput(const std::string& path, bool replace, const std::string& input) : path_(path) {
  namespace fs = std::filesystem;
  const fs::path target = PathFromUtf8(path);
  std::error_code ec;
  const fs::file_status status = fs::status(target, ec);
  if (fs::exists(status)) {
    if (fs::is_directory(status)) throw StagedOutputError(path + " is a folder");
    if (!fs::is_regular_file(status)) throw StagedOutputError(path + " is not a regular file; it is not written to");
    if (!input.empty() && SameFile(target.wstring(), PathFromUtf8(input).wstring()))
      throw StagedOutputError(path + " is the recording itself; the output needs another name");
    if (!replace) throw StagedOutputError(path + " exists; --force replaces it");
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
    auto entry = std::make_unique<StagingList::Entry>();
    entry->path = candidate.native();
    const HANDLE h =
        CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      staging_ = Utf8FromPath(candidate);
      entry_ = entry.release();
      StagingList::Link(entry_);
      return;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
      throw StagedOutputError("cannot write " + path + ": " + WideTextWin32::SystemMessage(error));
  }
  throw StagedOutputError("cannot write " + path + ": no free name for its staging file");
}

StagedOutput::StagedOutput(StagedOutput&& other) noexcept
    : path_(std::move(other.path_)),
      staging_(std::move(other.staging_)),
      entry_(other.entry_),
      committed_(other.committed_) {
  other.staging_.clear();
  other.entry_ = nullptr;
}

StagedOutput::~StagedOutput() {
  if (!committed_ && !staging_.empty()) DeleteFileW(WideTextWin32::FromUtf8(staging_).c_str());
  if (entry_) {
    StagingList::Unlink(entry_);
    delete entry_;
  }
}

void StagedOutput::Commit() {
  if (!MoveFileExW(WideTextWin32::FromUtf8(staging_).c_str(), WideTextWin32::FromUtf8(path_).c_str(),
                   MOVEFILE_REPLACE_EXISTING))
    throw StagedOutputError("cannot rename " + staging_ + " to " + path_ + ": " +
                            WideTextWin32::SystemMessage(GetLastError()));
  committed_ = true;
  if (entry_) entry_->path.clear();
}

void StagedOutput::RemoveAllStaging() noexcept {
  StagingList::RemoveAll([](const wchar_t* path) { DeleteFileW(path); });
}

void StagedOutput::RemoveStagingOn(const int* signals, int count) {
  for (int i = 0; i < count; ++i) std::signal(signals[i], RemoveAndDie);
}

}  // namespace quorvane
