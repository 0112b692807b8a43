#pragma once
#include <cstdint>
#include <string>

#include "app/BarPlace.h"
#include "app/CaptureOptions.h"
#include "app/RecorderOptions.h"

namespace quorvane {

// The options file: section FormPosition (the bar's place), section Option (RecorderOptions but
// what is recorded), section Area (what is recorded) and section Capture (CaptureOptions). Reading swallows every
// error; writing the options or the restore token reports a failure; writing the position ignores one.
class OptionsFile {
 public:
  explicit OptionsFile(std::string path) : path_(std::move(path)) {}

  // The executable's path with ".ini" in place of its extension (appended when it has none).
  static std::string PathBesideExecutable(const std::string& executablePath);
  // Linux: the file beside the executable when one lies there already (a portable copy),
  // otherwise $XDG_CONFIG_HOME/quorvane/NAME.ini, NAME being the executable's name without its
  // extension (XDG_CONFIG_HOME defaulting to $HOME/.config).
  static std::string ChoosePath(const std::string& executablePath, bool besideExists, const std::string& xdgConfigHome,
                                const std::string& home);

  // Reads the fourteen keys and section Area; a missing file, key or unreadable value gives the default, and a
  // stored Frame or Color outside its range loads as the default too.
  void Read(BarPlace& bar, RecorderOptions& options) const;
  // The twelve Option keys, in their order of writing, then section Area. Throws
  // std::runtime_error on failure.
  void WriteOptions(const RecorderOptions& options) const;
  // Section Capture; a missing file or key reads as empty.
  CaptureOptions ReadCapture() const;
  // Keeps the portal's new restore token, touching nothing else. Throws std::runtime_error.
  void WriteRestoreToken(const std::string& token) const;
  // The bar's place; every error is ignored.
  void WritePosition(BarPlace bar) const noexcept;

  const std::string& Path() const { return path_; }

 private:
  void MakeFolder() const;
  std::string path_;
};

}  // namespace quorvane
