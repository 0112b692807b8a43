#include <windows.h>

#include "platform/win32/WideTextWin32.h"
#include "util/OutputFile.h"

namespace quorvane {

namespace {
HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// WriteFile and ReadFile take at most a DWORD at a time.
DWORD Chunk(size_t size) { return static_cast<DWORD>(size < 0x40000000u ? size : 0x40000000u); }

OVERLAPPED At(int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return at;
}
}  // namespace

OutputFile::~OutputFile() {
  if (IsOpen()) CloseHandle(Handle(handle_));
}

bool OutputFile::IsOpen() const { return handle_ != -1; }

void OutputFile::Fail(const char* what) const {
  throw FileError(std::string(what) + " \"" + path_ + "\": " + WideTextWin32::SystemMessage(GetLastError()));
}

void OutputFile::Create(const std::string& path, bool /*executable: on Windows the name says so*/) {
  if (IsOpen()) Close();
  path_ = path;
  position_ = 0;
  // Others may read the growing recording, but not write, replace or delete it while it is made:
  // a second recorder given the same name is refused instead of cutting this one short.
  const HANDLE h = CreateFileW(WideTextWin32::FromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                               nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) Fail("Cannot create");
  handle_ = reinterpret_cast<intptr_t>(h);
}

void OutputFile::Write(const void* data, size_t size) {
  WriteAt(position_, data, size);
  position_ += static_cast<int64_t>(size);
}

void OutputFile::WriteAt(int64_t offset, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    OVERLAPPED at = At(offset);
    DWORD n = 0;
    if (!WriteFile(Handle(handle_), p, Chunk(size), &n, &at)) Fail("Cannot write to");
    if (n == 0) {
      SetLastError(ERROR_DISK_FULL);
      Fail("Cannot write to");
    }
    p += n;
    offset += n;
    size -= n;
  }
}

void OutputFile::ReadAt(int64_t offset, void* data, size_t size) {
  auto* p = static_cast<uint8_t*>(data);
  while (size > 0) {
    OVERLAPPED at = At(offset);
    DWORD n = 0;
    if (!ReadFile(Handle(handle_), p, Chunk(size), &n, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF)
        n = 0;
      else
        Fail("Cannot read back");
    }
    if (n == 0) {
      SetLastError(ERROR_HANDLE_EOF);
      Fail("Unexpected end of");
    }
    p += n;
    offset += n;
    size -= n;
  }
}

void OutputFile::Truncate(int64_t length) {
  LARGE_INTEGER to{};
  to.QuadPart = length;
  if (!SetFilePointerEx(Handle(handle_), to, nullptr, FILE_BEGIN) || !SetEndOfFile(Handle(handle_)))
    Fail("Cannot truncate");
  position_ = length;
}

void OutputFile::Close() {
  if (!IsOpen()) return;
  const HANDLE h = Handle(handle_);
  handle_ = -1;
  // The completed file reaches the disk before the stop says so (a power cut after the stop
  // leaves it whole); a failure is reported as the close's own.
  const bool flushed = FlushFileBuffers(h) != 0;
  const DWORD flushError = GetLastError();
  if (!CloseHandle(h)) Fail("Cannot close");
  if (!flushed) {
    SetLastError(flushError);
    Fail("Cannot write out");
  }
}

}  // namespace quorvane
