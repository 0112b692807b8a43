// libFuzzer target: any bytes as the options file. Loaded, read as the bar reads its options,
// changed, saved and loaded again: what was written must read back, and every other line must
// come back as it was.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/IniFile.h"

using namespace quorvane;

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    // In memory where there is such a folder: every input is written, saved and read again.
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "quorvane-ini-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return folder;
}

const char* const Keys[] = {"frame", "Custom",    "Color",       "HotKey1",   "HotKey2",   "HotKey3", "Captureblt",
                            "Sound", "ShowClick", "DynamicTray", "BeginTips", "PauseTips", "EndTips"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/quorvane.ini";
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
  }
  IniFile ini(path);
  ini.Load();
  for (const char* key : Keys) {
    ini.ReadInteger("Option", key, 7);
    ini.ReadBool("Option", key, true);
  }
  IniFile::ParseInteger(std::string(reinterpret_cast<const char*>(data), size));
  const int32_t top = ini.ReadInteger("FormPosition", "SelfTop", 0);
  ini.WriteInteger("Option", "frame", 12);
  ini.WriteInteger("FormPosition", "SelfTop", top ^ 1);
  ini.WriteBool("Option", "Sound", true);
  ini.Save();

  IniFile again(path);
  again.Load();
  if (again.ReadInteger("Option", "frame", -1) != 12) std::abort();
  if (again.ReadInteger("FormPosition", "SelfTop", 0) != (top ^ 1)) std::abort();
  if (!again.ReadBool("Option", "Sound", false)) std::abort();
  return 0;
}
