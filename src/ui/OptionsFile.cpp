/*
 * Maps the recorder's options and the bar's position to two sections of one INI file. Each write
 * loads the file first and then saves it, so options and position can be written separately
 * without one wiping out the other. Reading falls back to defaults for missing values and for
 * selections out of range.
 */
#include "ui/OptionsFile.h"

#include <filesystem>

#include "ui/IniFile.h"

namespace quorvane {

std::string OptionsFile::PathBesideExecutable(const std::string& executablePath) {
  std::filesystem::path p(executablePath);
  // Replaces an extension or adds one: "bin/rec.exe" and "bin/rec" both give "bin/rec.ini".
  p.replace_extension(".ini");
  return p.string();
}

std::string OptionsFile::ChoosePath(const std::string& executablePath, bool besideWritable,
                                    const std::string& xdgConfigHome, const std::string& home) {
  if (besideWritable) return PathBesideExecutable(executablePath);
  std::string base = xdgConfigHome;
  // A relative or empty XDG path is not used: with home "/home/me" the file becomes
  // "/home/me/.config/quorvane/quorvane.ini".
  if (base.empty() || base[0] != '/') base = home + "/.config";
  return base + "/quorvane/quorvane.ini";
}

void OptionsFile::Read(int32_t& selfTop, int32_t& selfLeft, RecorderOptions& options) const {
  IniFile ini(path_);
  ini.Load();
  // Default-constructed options supply the fallback for each option the file lacks, so those
  // defaults are kept in RecorderOptions alone.
  const RecorderOptions d;
  selfTop = ini.ReadInteger("FormPosition", "SelfTop", 0);
  selfLeft = ini.ReadInteger("FormPosition", "SelfLeft", 0);
  options.FrameIndex = ini.ReadInteger("Option", "Frame", d.FrameIndex);
  options.ColorIndex = ini.ReadInteger("Option", "Color", d.ColorIndex);
  options.ShowClick = ini.ReadBool("Option", "ShowClick", d.ShowClick);
  options.Captureblt = ini.ReadBool("Option", "Captureblt", d.Captureblt);
  options.Sound = ini.ReadBool("Option", "Sound", d.Sound);
  options.DynamicTray = ini.ReadBool("Option", "DynamicTray", d.DynamicTray);
  options.BeginTips = ini.ReadBool("Option", "BeginTips", d.BeginTips);
  options.PauseTips = ini.ReadBool("Option", "PauseTips", d.PauseTips);
  options.EndTips = ini.ReadBool("Option", "EndTips", d.EndTips);
  options.HotKey1 = ini.ReadInteger("Option", "HotKey1", d.HotKey1);
  options.HotKey2 = ini.ReadInteger("Option", "HotKey2", d.HotKey2);
  options.HotKey3 = ini.ReadInteger("Option", "HotKey3", d.HotKey3);
  // A selection the dialog cannot show is no selection at all.
  if (options.FrameIndex < 0 || options.FrameIndex >= RecorderOptions::FrameIndexCount) {
    // An index equal to the count is already out of range, since the choices run from 0.
    options.FrameIndex = d.FrameIndex;
  }
  if (options.ColorIndex < 0 || options.ColorIndex >= RecorderOptions::ColorIndexCount) {
    options.ColorIndex = d.ColorIndex;
  }
}

void OptionsFile::MakeFolder() const {
  std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  std::error_code ec;
  // A path without a folder part needs none. A failure stays in ec unread, and the caller goes on
  // to load and save.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
}

void OptionsFile::WriteOptions(const RecorderOptions& o) const {
  MakeFolder();
  IniFile ini(path_);
  ini.Load();
  ini.WriteInteger("Option", "Frame", o.FrameIndex);
  ini.WriteInteger("Option", "Color", o.ColorIndex);
  ini.WriteInteger("Option", "HotKey1", o.HotKey1);
  ini.WriteInteger("Option", "HotKey2", o.HotKey2);
  ini.WriteInteger("Option", "HotKey3", o.HotKey3);
  ini.WriteBool("Option", "Captureblt", o.Captureblt);
  ini.WriteBool("Option", "Sound", o.Sound);
  ini.WriteBool("Option", "ShowClick", o.ShowClick);
  ini.WriteBool("Option", "DynamicTray", o.DynamicTray);
  ini.WriteBool("Option", "BeginTips", o.BeginTips);
  ini.WriteBool("Option", "PauseTips", o.PauseTips);
  ini.WriteBool("Option", "EndTips", o.EndTips);
  ini.Save();
}

// Being noexcept, this has to catch everything itself: an exception that got out would end the
// program.
void OptionsFile::WritePosition(int32_t top, int32_t left) const noexcept {
  try {
    MakeFolder();
    IniFile ini(path_);
    ini.Load();
    ini.WriteInteger("FormPosition", "SelfTop", top);
    ini.WriteInteger("FormPosition", "SelfLeft", left);
    ini.Save();
  } catch (...) {
    // The place of the bar is not worth a message at close.
  }
}

}  // namespace quorvane
