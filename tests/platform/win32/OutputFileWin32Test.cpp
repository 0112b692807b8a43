/*
 * Drives OutputFile on real files in temporary folders, then checks the bytes on disk through
 * separate reads. The tests follow a recording's file through its life: created, appended to,
 * patched in place, cut short and closed. They also hold it open against a second writer and a
 * deletion, and expect failures to arrive as FileError with the path in the text. The last test
 * covers only the joining of folder and file name.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/win32/WideTextWin32.h"
#include "support/TempDir.h"
#include "util/FolderPath.h"
#include "util/OutputFile.h"

namespace quorvane {
namespace {

using test::ReadAll;
using test::TempDir;

TEST(OutputFileWin32Test, WritesReadsBackRewritesAndTruncates) {
  TempDir dir;
  const std::string path = dir / "out.exe";
  OutputFile file;
  file.Create(path, true);
  const std::vector<uint8_t> head = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  file.Write(head.data(), head.size());
  std::vector<uint8_t> big(300000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 31);
  file.Write(big.data(), big.size());
  EXPECT_EQ(file.Position(), int64_t(head.size() + big.size()));

  // Read through another handle before Close, so all 300010 bytes must have left any buffer of the
  // writer by now.
  EXPECT_EQ(ReadAll(path).size(), head.size() + big.size()) << "readable by others while open";

  uint8_t back[4] = {};
  // Offsets count from 0, so four bytes from offset 3 are the values 4 to 7 of head.
  file.ReadAt(3, back, sizeof back);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 4), (std::vector<uint8_t>{4, 5, 6, 7}));
  const uint8_t patch[2] = {0xAA, 0xBB};
  file.WriteAt(1, patch, sizeof patch);
  EXPECT_EQ(file.Position(), int64_t(head.size() + big.size())) << "WriteAt leaves the position";

  // The cut must bring the position back to 6 as well. The next Write then lands right behind the
  // sixth byte and makes a file of seven. From the old position it would leave a gap.
  file.Truncate(6);
  EXPECT_EQ(file.Position(), 6);
  const uint8_t tail[1] = {0x77};
  file.Write(tail, 1);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(ReadAll(path), (std::vector<uint8_t>{1, 0xAA, 0xBB, 4, 5, 6, 0x77}));
}

TEST(OutputFileWin32Test, AnExistingFileIsReplacedAndAFailedReadSaysWhy) {
  TempDir dir;
  const std::string path = dir / "old.exe";
  test::WriteAll(path, std::vector<uint8_t>(5000, 0xEE));
  OutputFile file;
  file.Create(path, true);
  file.Write("ab", 2);
  // Larger than the two bytes in the file, so the read cannot be filled and has to throw.
  uint8_t beyond[8];
  try {
    file.ReadAt(0, beyond, sizeof beyond);
    FAIL() << "a short read was not reported";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  file.Close();
  EXPECT_EQ(ReadAll(path).size(), 2u);
}

TEST(OutputFileWin32Test, ARunningRecordingCanBeReadButNotReplacedWrittenOrDeleted) {
  TempDir dir;
  const std::string path = dir / "running.exe";
  OutputFile first;
  first.Create(path, true);
  first.Write("recording", 9);
  OutputFile second;  // a second recorder given the same name
  EXPECT_THROW(second.Create(path, true), FileError);
  EXPECT_FALSE(second.IsOpen());
  const std::wstring wide = WideTextWin32::FromUtf8(path);
  // This call shares everything itself, so a refusal can only come from what the handle in first
  // allows others.
  const HANDLE writer = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  EXPECT_FALSE(DeleteFileW(wide.c_str()));
  EXPECT_EQ(ReadAll(path).size(), 9u) << "readable while it is made";
  // The refused attempts must leave the first handle usable and its nine bytes in place, so the
  // tenth is simply appended.
  first.Write("!", 1);
  first.Close();
  EXPECT_EQ(ReadAll(path), (std::vector<uint8_t>{'r', 'e', 'c', 'o', 'r', 'd', 'i', 'n', 'g', '!'}));
}

TEST(OutputFileWin32Test, AFolderThatDoesNotExistIsReportedWithThePathAndReason) {
  TempDir dir;
  const std::string path = FolderPath::Join(dir / "no-such-folder", "out.exe");
  OutputFile file;
  try {
    file.Create(path, true);
    FAIL() << "created in a missing folder";
  } catch (const FileError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find(path), std::string::npos) << what;
    EXPECT_GT(what.size(), path.size() + 20) << "the system's reason is said: " << what;
  }
  EXPECT_FALSE(file.IsOpen());
}

TEST(OutputFileWin32Test, UnicodeNamesArriveAsTheyWereGiven) {
  TempDir dir;
  const std::string name = "\xe5\xbd\x95\xe5\x83\x8f-\xc3\xa9t\xc3\xa9.exe";  // 录像-été.exe in UTF-8
  OutputFile file;
  file.Create(FolderPath::Join(dir.Path().string(), name), true);  // the helper's / takes the ANSI page
  file.Write("x", 1);
  file.Close();
  bool found = false;
  // The names are compared as UTF-8 made from the wide names of the file system, so the ANSI code
  // page has no part in the check.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    found |= entry.path().filename().u8string() == std::u8string(name.begin(), name.end());
  EXPECT_TRUE(found) << "the UTF-8 name became another name";
}

TEST(FolderPathTest, JoinsWithThePlatformSeparatorAndAcceptsBoth) {
  struct Case {
    const char* folder;
    const char* expected;
  };
  // A separator is added only where the folder does not already end in one of either kind. An
  // empty folder gives the bare name, since a leading separator would point to the root of the
  // drive.
  const Case cases[] = {
      {"C:\\Videos", "C:\\Videos\\a.exe"},
      {"C:\\Videos\\", "C:\\Videos\\a.exe"},
      {"C:/Videos/", "C:/Videos/a.exe"},
      {"", "a.exe"},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderPath::Join(c.folder, "a.exe"), c.expected) << c.folder;
}

}  // namespace
}  // namespace quorvane
