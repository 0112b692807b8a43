// The reader of recordings on real files, the same on every platform: a name outside ASCII (the
// programs pass every path as UTF-8) and a file that is still being written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempDir.h"
#include "util/InputFile.h"
#include "util/OutputFile.h"
#include "util/Utf8Path.h"

namespace quorvane {
namespace {

using test::TempDir;

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

TEST(InputFileTest, ReadsRangesOfAFileWithANonAsciiNameWhileItIsStillWritten) {
  TempDir dir;
  // "Aufnahme-é-录像.exe"
  const std::string path = Utf8FromPath(dir.Path() / PathFromUtf8("Aufnahme-\xC3\xA9-\xE5\xBD\x95\xE5\x83\x8F.exe"));
  const std::vector<uint8_t> bytes = Pattern(70000);
  OutputFile writer;
  writer.Create(path, true);
  writer.Write(bytes.data(), bytes.size());

  InputFile file;
  file.Open(path);
  EXPECT_EQ(file.Size(), 70000);
  EXPECT_EQ(file.Path(), path);
  std::vector<uint8_t> part(100);
  ASSERT_EQ(file.ReadAt(65000, part.data(), part.size()), 100u);
  EXPECT_EQ(part, std::vector<uint8_t>(bytes.begin() + 65000, bytes.begin() + 65100));
  EXPECT_EQ(file.ReadAt(69990, part.data(), part.size()), 10u) << "short only where the file ends";
  EXPECT_EQ(file.ReadAt(80000, part.data(), part.size()), 0u);
  writer.Close();
}

TEST(InputFileTest, AMissingFileOrAFolderIsRefusedWithItsName) {
  TempDir dir;
  for (const std::string& path : {dir / "missing.exe", dir.Path().string()}) {
    InputFile file;
    try {
      file.Open(path);
      FAIL() << path << " opened";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_FALSE(file.IsOpen() && file.Size() > 0);
  }
}

}  // namespace
}  // namespace quorvane
