#include <windows.h>

#include "platform/win32/WideTextWin32.h"
#include "util/InputFile.h"

namespace quorvane {

namespace {
HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
}  // namespace

InputFile::~InputFile() {
  if (IsOpen()) CloseHandle(Handle(handle_));
}

bool InputFile::IsOpen() const { return handle_ != -1; }

void InputFile::Fail(const char* what) const {
  throw FileError(std::string(what) + " \"" + path_ + "\": " + WideTextWin32::SystemMessage(GetLastError()));
}

void InputFile::Open(const std::string& path) {
  if (IsOpen()) CloseHandle(Handle(handle_));
  handle_ = -1;
  path_ = path;
  size_ = 0;
  // A recording may be played while the recorder still writes it, and a running stub reads its
  // own image: both keep the file open for writing or executing.
  const HANDLE h = CreateFileW(WideTextWin32::FromUtf8(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) Fail("Cannot open");
  handle_ = reinterpret_cast<intptr_t>(h);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) Fail("Cannot open");
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    SetLastError(ERROR_DIRECTORY);
    Fail("Cannot open");
  }
  size_ = static_cast<int64_t>(static_cast<uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
}

size_t InputFile::ReadAt(int64_t offset, void* data, size_t size) const {
  auto* p = static_cast<uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    const uint64_t at = static_cast<uint64_t>(offset) + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    // ReadFile takes at most a DWORD at a time.
    const size_t left = size - done;
    const DWORD chunk = static_cast<DWORD>(left < 0x40000000u ? left : 0x40000000u);
    DWORD n = 0;
    if (!ReadFile(Handle(handle_), p + done, chunk, &n, &where)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      Fail("Cannot read");
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

}  // namespace quorvane
