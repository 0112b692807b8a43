/*
 * Builds the page from front to back: the template is read whole and consumed piece by piece, each
 * stretch before a place holder going out ahead of the value that replaces it. The player's place
 * holder must therefore stand before the recording's. Write() opens the recording and reads both
 * web files before it stages the output, so a missing input fails with nothing staged. The
 * recording is then encoded in pieces, and the page gets its final name only in the closing
 * Commit().
 */
#include "export/HtmlPageWriter.h"

#include <cctype>
#include <filesystem>

#include "export/ExportError.h"
#include "format/RecordingReader.h"
#include "util/InputFile.h"
#include "util/OutputFile.h"
#include "util/StagedOutput.h"

namespace quorvane {

namespace {

std::string ReadWhole(const std::string& path) {
  InputFile file;
  file.Open(path);
  std::string text(static_cast<size_t>(file.Size()), '\0');
  if (file.ReadAt(0, text.data(), text.size()) != text.size()) throw ExportError("cannot read all of " + path);
  return text;
}

// The error_code overload makes a path that cannot be examined count as no file instead of
// throwing, so the search goes on to the next folder.
bool IsFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

// Splits the template at `marker`: the text before it is written, the rest kept in `rest`.
std::string Before(std::string& rest, const std::string& marker, const std::string& templatePath) {
  const size_t at = rest.find(marker);
  if (at == std::string::npos) throw ExportError(templatePath + " has no " + marker);
  std::string head = rest.substr(0, at);
  // The marker goes too, so the next search sees only what follows it.
  rest.erase(0, at + marker.size());
  return head;
}

// One pass over the source, so the & of an entity just written is not escaped again: a&b becomes
// a&amp;b.
std::string HtmlText(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> HtmlPageWriter::AssetFolders(const std::string& programPath) {
  if (programPath.empty()) return {};
  const std::filesystem::path folder = std::filesystem::path(programPath).parent_path();
  // The \"..\" is resolved as text, without touching the disk: /opt/q/bin/prog gives /opt/q/bin
  // and /opt/q/share/quorvane/web.
  return {folder.string(), (folder / ".." / "share" / "quorvane" / "web").lexically_normal().string()};
}

std::string HtmlPageWriter::FindAssets(const std::string& programPath) {
  std::string looked;
  for (const std::string& f : AssetFolders(programPath)) {
    // Both files must lie in the same folder, so a player is not paired with a template from
    // another place.
    if (IsFile(std::filesystem::path(f) / PlayerName) && IsFile(std::filesystem::path(f) / TemplateName)) return f;
    looked += (looked.empty() ? "" : ", ") + f;
  }
  throw ExportError(std::string("no web player (") + PlayerName + " and " + TemplateName + ") in " +
                    (looked.empty() ? "the program's folder" : looked) +
                    ": build it with Emscripten (the target web_player) or install it");
}

std::string HtmlPageWriter::Base64(const uint8_t* data, size_t size) {
  static constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    // Three bytes make 24 bits, cut into four 6-bit digits: 1, 2, 3 give 0x010203, digits 0, 16,
    // 8, 3, thus AQID.
    const uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
    out += Digits[v >> 18], out += Digits[v >> 12 & 63], out += Digits[v >> 6 & 63], out += Digits[v & 63];
  }
  // The missing bytes count as zero bits and = fills the group to four: a lone 1 gives AQ==, while
  // 1, 2 give AQI=.
  if (size - i == 1) {
    const uint32_t v = uint32_t{data[i]} << 16;
    out += Digits[v >> 18], out += Digits[v >> 12 & 63], out += "==";
  } else if (size - i == 2) {
    const uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8;
    out += Digits[v >> 18], out += Digits[v >> 12 & 63], out += Digits[v >> 6 & 63], out += '=';
  }
  return out;
}

std::string HtmlPageWriter::ScriptText(std::string script) {
  // The parser ends a script at "</script" in any mix of cases.
  const auto isScript = [&script](size_t at) {
    static constexpr char Word[] = "script";
    if (script.size() < at + 6) return false;
    for (size_t i = 0; i < 6; ++i)
      if (std::tolower(static_cast<unsigned char>(script[at + i])) != Word[i]) return false;
    return true;
  };
  for (size_t at = script.find("</"); at != std::string::npos; at = script.find("</", at + 3))
    if (isScript(at + 2)) script.insert(at + 1, "\\");
  return script;
}

HtmlPageWriter::Summary HtmlPageWriter::Write(const std::string& recording, const std::string& output, bool replace,
                                              const std::string& assetFolder) {
  const RecordingReader reader = RecordingReader::Open(recording);
  const std::string templatePath = (std::filesystem::path(assetFolder) / TemplateName).string();
  std::string rest = ReadWhole(templatePath);
  const std::string player = ScriptText(ReadWhole((std::filesystem::path(assetFolder) / PlayerName).string()));
  const std::string title = HtmlText(std::filesystem::path(recording).filename().string());

  StagedOutput staged(output, replace, recording);
  OutputFile out;
  out.Create(staged.StagingPath(), false);
  auto put = [&out](const std::string& s) { out.Write(s.data(), s.size()); };
  // The title may stand in the template more than once; the player and the recording once each.
  for (size_t at; (at = rest.find("{{TITLE}}")) != std::string::npos && at < rest.find("{{PLAYER}}");) {
    // The title goes straight out and not back into the template, so a file name that contains a
    // place holder is not expanded.
    put(rest.substr(0, at) + title);
    rest.erase(0, at + 9);
  }
  put(Before(rest, "{{PLAYER}}", templatePath));
  put(player);
  put(Before(rest, "{{RECORDING}}", templatePath));

  // The recording's data without its stub, in pieces of a multiple of 3 bytes: the bytes the
  // reader checked, even if the file has grown since.
  InputFile in;
  in.Open(recording);
  // 786432 bytes encode to 1048576 characters; only the last piece can end in =, which in
  // mid-stream would break the joined base64.
  std::vector<uint8_t> piece(3 << 18);
  const int64_t end = reader.FileSize();
  Summary s;
  s.recordingBytes = end - reader.StubLength();
  for (int64_t at = reader.StubLength(); at < end;) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(piece.size()), end - at));
    if (in.ReadAt(at, piece.data(), want) != want) throw ExportError("cannot read all of " + recording);
    put(Base64(piece.data(), want));
    at += static_cast<int64_t>(want);
  }
  put(rest);
  s.bytes = out.Position();
  // Closed before the rename, so the final name gets a finished file; an exception earlier leaves
  // the output uncommitted.
  out.Close();
  staged.Commit();
  s.frames = reader.Frames().size();
  return s;
}

}  // namespace quorvane
