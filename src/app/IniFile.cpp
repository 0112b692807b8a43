#include "app/IniFile.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "util/OutputFile.h"
#include "util/Utf8Path.h"

namespace quorvane {

namespace {
// Whether two names are equal without regard to the case of their ASCII letters, as the options
// file matches its keys and sections.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// The section name of a header line "[name]", or nothing.
std::optional<std::string> SectionName(const std::string& line) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  size_t close = t.find(']');
  if (close == std::string::npos) return std::nullopt;
  return Trim(t.substr(1, close - 1));
}

// The key of a line "key=value", or nothing for comments and other lines.
std::optional<std::string> KeyName(const std::string& line) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '[') return std::nullopt;
  size_t eq = t.find('=');
  if (eq == std::string::npos) return std::nullopt;
  return Trim(t.substr(0, eq));
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

void IniFile::Load() {
  lines_.clear();
  crlf_ = false;
  bom_ = false;
  std::ifstream in(PathFromUtf8(path_), std::ios::binary);
  if (!in) return;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    // Editors that save UTF-8 with a byte order mark put it before the first section's name.
    if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) {
      line.erase(0, 3);
      bom_ = true;
    }
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      if (first) crlf_ = true;
    }
    first = false;
    lines_.push_back(line);
  }
}

void IniFile::Save() const {
  // Written beside the old file and renamed over it, so a failure never leaves half a file. What
  // lies at the temporary name (left by a run that died, or a planted symbolic link) is removed,
  // the name and not its target, and the file is made anew; it is never written through.
  const std::string temp = path_ + ".tmp";
  auto fail = [this](const std::string& reason) {
    return std::runtime_error("Cannot write the options file \"" + path_ + "\": " + reason);
  };
  try {
    std::string text = bom_ ? "\xEF\xBB\xBF" : "";
    const char* end = crlf_ ? "\r\n" : "\n";
    for (const std::string& line : lines_) text += line + end;
    std::error_code ignored;
    std::filesystem::remove(PathFromUtf8(temp), ignored);
    OutputFile out;
    out.Create(temp, false);
    out.Write(text.data(), text.size());
    out.Close();
  } catch (const FileError& e) {
    std::error_code ignored;
    std::filesystem::remove(PathFromUtf8(temp), ignored);
    throw fail(e.what());
  }
  std::error_code ec;
  std::filesystem::rename(PathFromUtf8(temp), PathFromUtf8(path_), ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(PathFromUtf8(temp), ignored);
    throw fail(ec.message());
  }
}

long IniFile::FindSection(const std::string& section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    auto name = SectionName(lines_[i]);
    if (name && SameName(*name, section)) return long(i);
  }
  return -1;
}

long IniFile::FindKey(long header, const std::string& key) const {
  for (size_t i = size_t(header) + 1; i < lines_.size(); ++i) {
    if (SectionName(lines_[i])) break;
    auto name = KeyName(lines_[i]);
    if (name && SameName(*name, key)) return long(i);
  }
  return -1;
}

std::optional<std::string> IniFile::ReadString(const std::string& section, const std::string& key) const {
  long header = FindSection(section);
  if (header < 0) return std::nullopt;
  long at = FindKey(header, key);
  if (at < 0) return std::nullopt;
  const std::string& line = lines_[size_t(at)];
  std::string value = Trim(line.substr(line.find('=') + 1));
  if (value.size() >= 2 &&
      ((value.front() == '"' && value.back() == '"') || (value.front() == '\'' && value.back() == '\''))) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

std::optional<int32_t> IniFile::ParseInteger(const std::string& text) {
  std::string t = Trim(text);
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
  int base = 10;
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= t.size()) return std::nullopt;
  uint64_t value = 0;
  for (; i < t.size(); ++i) {
    char c = t[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    value = value * uint64_t(base) + uint64_t(digit);
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  if (base == 10) {
    // Decimal must fit a signed 32-bit integer.
    if (negative ? value > 0x80000000ull : value > 0x7FFFFFFFull) return std::nullopt;
    return negative ? int32_t(-int64_t(value)) : int32_t(value);
  }
  // Hexadecimal spans all 32 bits: $FFFFFFFF is -1.
  auto bits = uint32_t(value);
  return negative ? int32_t(0u - bits) : int32_t(bits);
}

int32_t IniFile::ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const {
  auto text = ReadString(section, key);
  if (!text) return fallback;
  return ParseInteger(*text).value_or(fallback);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  long header = FindSection(section);
  if (header < 0) {
    lines_.push_back("[" + section + "]");
    lines_.push_back(key + "=" + value);
    return;
  }
  long at = FindKey(header, key);
  if (at >= 0) {
    // Keep the key's own spelling.
    const std::string& line = lines_[size_t(at)];
    lines_[size_t(at)] = *KeyName(line) + "=" + value;
    return;
  }
  // After the section's last non-blank line.
  size_t insert = size_t(header) + 1;
  for (size_t i = size_t(header) + 1; i < lines_.size(); ++i) {
    if (SectionName(lines_[i])) break;
    if (!Trim(lines_[i]).empty()) insert = i + 1;
  }
  lines_.insert(lines_.begin() + long(insert), key + "=" + value);
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace quorvane
