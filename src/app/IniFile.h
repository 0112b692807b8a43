#pragma once
// A profile (INI) file kept as its lines, so that a rewrite changes only the keys written and
// leaves every other line -- unknown keys, unknown sections, comments -- as it was.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvane {

class IniFile {
 public:
  explicit IniFile(std::string path);

  // Reads the file; a missing or unreadable file reads as empty. Never throws.
  void Load();
  // Writes all lines back, replacing the file as a whole. Throws std::runtime_error naming the
  // file and the reason.
  void Save() const;

  // Section and key names match without regard to case; the first match wins.
  std::optional<std::string> ReadString(const std::string& section, const std::string& key) const;
  // Decimal, or hexadecimal after "0x" or "$", with an optional sign; anything else, or a
  // missing key, gives `fallback`.
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const;
  bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;

  // Changes the key in place, or adds it at the end of its section (the section at the end of
  // the file when there is none).
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

  const std::string& Path() const { return path_; }
  static std::optional<int32_t> ParseInteger(const std::string& text);

 private:
  // Index of the section's header line, or -1.
  long FindSection(const std::string& section) const;
  // Index of the key's line within the section starting at `header`, or -1.
  long FindKey(long header, const std::string& key) const;

  std::string path_;
  std::vector<std::string> lines_;
  bool crlf_ = false;
  bool bom_ = false;  // a UTF-8 byte order mark opened the file, and opens it again
};

}  // namespace quorvane
