#pragma once
// quorvane-export's HTML page: one self-contained file holding the web player (quorvane-player.js,
// WebAssembly inlined) and the recording's data as base64, which opens from a file:// address
// with no request to anything outside it. The page is the template quorvane-page.html with the
// title, the player and the recording put in its place holders.
//
// The web player's two files are found where the programs are (the build's bin/), then in the
// installed place from there (bin/../share/quorvane/web), so the exporter builds without
// Emscripten and takes whatever web player was built or installed beside it.
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

class HtmlPageWriter {
 public:
  static constexpr const char* PlayerName = "quorvane-player.js";
  static constexpr const char* TemplateName = "quorvane-page.html";

  struct Summary {
    int64_t bytes = 0;           // of the page
    int64_t recordingBytes = 0;  // of the recording without its player stub
    size_t frames = 0;
  };

  // The folders looked at for the web player, in order, for the program at `programPath`.
  static std::vector<std::string> AssetFolders(const std::string& programPath);
  // The first of AssetFolders() holding both files; throws ExportError naming the places looked.
  static std::string FindAssets(const std::string& programPath);

  // Writes the page for `recording` to `output` (staged: nothing appears under the name unless
  // complete). Throws ExportError or RecordingFormatError.
  static Summary Write(const std::string& recording, const std::string& output, bool replace,
                       const std::string& assetFolder);

  // Standard base64 with padding, no line breaks.
  static std::string Base64(const uint8_t* data, size_t size);
  // `script` safe inside <script>...</script>: "</script", in any case, written as "<\/script".
  static std::string ScriptText(std::string script);
};

}  // namespace quorvane
