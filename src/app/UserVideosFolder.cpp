/*
 * Find gathers the inputs, namely two environment variables and the text of one file, and passes
 * them to Choose with a callback that tests for a directory. Choose has ReadUserDir parse the
 * text, then falls back step by step. Parsing and choosing work on their arguments alone, and no
 * state is kept between calls.
 */
#include "app/UserVideosFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "util/Utf8Path.h"

namespace quorvane {

namespace {

// The text of a double-quoted shell word without its quotes and escapes; false when unclosed.
bool Unquote(std::string_view word, std::string& text) {
  if (word.size() < 2 || word.front() != '"') return false;
  text.clear();
  for (size_t i = 1; i < word.size(); ++i) {
    const char c = word[i];
    // Only blanks or a carriage return may follow the closing quote, so CRLF lines pass but a
    // trailing comment rejects the word.
    if (c == '"') return word.find_first_not_of(" \t\r", i + 1) == std::string_view::npos;
    if (c == '\\' && i + 1 < word.size()) {
      text += word[++i];
    } else {
      text += c;
    }
  }
  return false;
}

}  // namespace

std::string UserVideosFolder::ReadUserDir(const std::string& userDirsText, const std::string& key,
                                          const std::string& home) {
  std::istringstream lines(userDirsText);
  std::string line, found;
  while (std::getline(lines, line)) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    const std::string_view rest = std::string_view(line).substr(start);
    // The first test also rejects a line shorter than the key, so the second substr cannot start
    // past the end and throw.
    if (rest.substr(0, key.size()) != key || rest.substr(key.size(), 1) != "=") continue;
    std::string value;
    if (!Unquote(rest.substr(key.size() + 1), value)) continue;
    // The last assignment wins, as in the shell.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
      if (home.empty()) continue;
      found = home + value.substr(5);
    } else if (!value.empty() && value[0] == '/') {
      found = value;
    }
  }
  return found;
}

std::string UserVideosFolder::Choose(const std::string& userDirsText, const std::string& home,
                                     const IsFolder& isFolder) {
  const std::string named = ReadUserDir(userDirsText, "XDG_VIDEOS_DIR", home);
  if (!named.empty() && isFolder(named)) return named;
  if (home.empty()) return {};
  const std::string videos = home + "/Videos";
  // The home folder is returned without being tested.
  return isFolder(videos) ? videos : home;
}

std::string UserVideosFolder::Find() {
  const char* homeVariable = std::getenv("HOME");
  const std::string home = homeVariable ? homeVariable : "";
  const char* configVariable = std::getenv("XDG_CONFIG_HOME");
  std::string config = configVariable ? configVariable : "";
  if (config.empty() || config[0] != '/') config = home.empty() ? std::string() : home + "/.config";
  std::string text;
  if (!config.empty()) {
    std::ifstream in(PathFromUtf8(config + "/user-dirs.dirs"), std::ios::binary);
    std::ostringstream all;
    // A missing or empty file leaves the text empty, which leads Choose to its fallbacks.
    if (in && all << in.rdbuf()) text = all.str();
  }
  return Choose(text, home, [](const std::string& path) {
    std::error_code ec;
    // With the error code, a failed lookup counts as no folder instead of throwing.
    return std::filesystem::is_directory(PathFromUtf8(path), ec);
  });
}

}  // namespace quorvane
