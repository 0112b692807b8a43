// What Windows shows of each program and how it starts it: the icon, the version information and
// the manifest (common controls 6, per-monitor DPI awareness, long paths) in the built files.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/WideTextWin32.h"

namespace quorvane {
namespace {

// Returns an empty string when the entry is missing or has no length. The value found points into
// info, so it is copied into the returned string.
std::wstring VersionText(const std::vector<uint8_t>& info, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  // The block is named by language and code page in hexadecimal: 0409 is US English and 04B0 is
  // 1200, Unicode. Strings stored under another block are not found.
  const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return L"";
  return static_cast<const wchar_t*>(value);
}

TEST(ProgramResourcesWin32Test, EveryProgramCarriesItsIconVersionAndManifest) {
  struct Program {
    const char* path;
    const wchar_t* fileName;
  };
  const Program programs[] = {
      {QUORVANE_EXE, L"quorvane.exe"},
      {QUORVANE_RECORD_EXE, L"quorvane-record.exe"},
      {QUORVANE_EDIT_EXE, L"quorvane-edit.exe"},
      {QUORVANE_WIN32_STUB, L"HeadFile.hdf"},
  };
  for (const Program& program : programs) {
    SCOPED_TRACE(program.path);
    const std::wstring path = WideTextWin32::FromUtf8(program.path);

    DWORD ignored = 0;
    // The size is 0 when the file has no version information, which leaves the vector empty for
    // the next check.
    std::vector<uint8_t> info(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_FALSE(info.empty()) << "no version information";
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
    // Will point into info, so it is usable only while that buffer lives unchanged.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // The high word holds the major number and the low word the minor, so 0x00020005 reads as
    // "2.5".
    const std::string version =
        std::to_string(HIWORD(fixed->dwProductVersionMS)) + "." + std::to_string(LOWORD(fixed->dwProductVersionMS));
    EXPECT_EQ(version, QUORVANE_VERSION);
    EXPECT_EQ(VersionText(info, L"ProductName"), L"Quorvane");
    EXPECT_EQ(VersionText(info, L"ProductVersion"), WideTextWin32::FromUtf8(QUORVANE_VERSION));
    EXPECT_EQ(VersionText(info, L"OriginalFilename"), program.fileName);
    EXPECT_FALSE(VersionText(info, L"FileDescription").empty());

    // Index -1 with no arrays asks only for the number of icons and creates no handle to destroy.
    EXPECT_GE(ExtractIconExW(path.c_str(), -1, nullptr, nullptr, 0), 1u) << "no icon";
    HICON large = nullptr;
    EXPECT_EQ(ExtractIconExW(path.c_str(), 0, &large, nullptr, 1), 1u);
    if (large) DestroyIcon(large);

    // Mapped as data, the program's resources can be read without running any of its code.
    const HMODULE image = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(image, nullptr) << WideTextWin32::SystemMessage(GetLastError());
    // Id 1 is where Windows looks for the manifest of an executable when it starts a process.
    const HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    std::string manifest;
    if (found) {
      const auto* bytes = static_cast<const char*>(LockResource(LoadResource(image, found)));
      if (bytes) manifest.assign(bytes, SizeofResource(image, found));
    }
    // The resource bytes lie in the mapped image, so they were copied into manifest first. Freeing
    // comes before the assertion because a failed one leaves the test at once.
    FreeLibrary(image);
    ASSERT_FALSE(manifest.empty()) << "no manifest that the system would apply at the start";
    for (const char* part :
         {"Microsoft.Windows.Common-Controls", "PerMonitorV2", "true/pm", "<longPathAware", "asInvoker"})
      EXPECT_NE(manifest.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace quorvane
