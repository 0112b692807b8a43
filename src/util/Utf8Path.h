#pragma once
// Paths travel through the program as UTF-8 text. A std::filesystem::path made from a narrow
// string would read it in Windows' ANSI code page instead, so that a folder named "录像" could
// not be opened; every path handed to the standard library goes through these.
#include <filesystem>
#include <string>

namespace quorvane {

std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace quorvane
