/*
 * Carries the program's settings between its structures and an INI file. Each read or write loads
 * the file afresh into a local IniFile; a write then sets its own keys and saves the whole, so the
 * options, the bar's place and the portal's token can be stored at different times without erasing
 * one another. Reading falls back to defaults for what is missing or unusable. A failed save
 * throws, except for the bar's place, where it is swallowed.
 */
#include "app/OptionsFile.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <stdexcept>

#include "app/IniFile.h"
#include "app/ShortCut.h"
#include "util/Utf8Path.h"

namespace quorvane {

namespace {
// A stored value outside the 16 bits of a shortcut, or naming no key, is no hot key.
HotKey ReadHotKey(const IniFile& ini, const char* key) {
  const int32_t value = ini.ReadInteger("Option", key, 0);
  // The range is tested before the cast, which keeps only the low 16 bits: 65656 (0x10078) would
  // otherwise turn into 120 (0x78), a different shortcut.
  if (value < 0 || value > 0xFFFF) return {};
  return ShortCut::ToHotKey(static_cast<uint16_t>(value));
}

// Indexed by AreaMode's numeric value in both directions, so the words must stay in the
// enumeration's order, with one for each mode: "monitor" at index 2 is read as AreaMode(2).
constexpr const char* kAreaModeWords[] = {"primary", "all", "monitor", "area", "window"};

AreaMode ReadAreaMode(const IniFile& ini) {
  const std::string word = ini.ReadString("Area", "Mode").value_or("");
  for (size_t i = 0; i < std::size(kAreaModeWords); ++i) {
    // Unlike key names, the word must match in case: "Window" ends up as the primary screen.
    if (word == kAreaModeWords[i]) return AreaMode(i);
  }
  return AreaMode::PrimaryScreen;
}
}  // namespace

std::string OptionsFile::PathBesideExecutable(const std::string& executablePath) {
  std::filesystem::path p = PathFromUtf8(executablePath);
  p.replace_extension(".ini");
  return Utf8FromPath(p);
}

std::string OptionsFile::ChoosePath(const std::string& executablePath, bool besideExists,
                                    const std::string& xdgConfigHome, const std::string& home) {
  if (besideExists) return PathBesideExecutable(executablePath);
  std::string base = xdgConfigHome;
  // An empty or relative base is passed over: "cfg" with home "/home/u" and program "quorvane"
  // gives "/home/u/.config/quorvane/quorvane.ini".
  if (base.empty() || base[0] != '/') base = home + "/.config";
  return base + "/quorvane/" + Utf8FromPath(PathFromUtf8(executablePath).stem()) + ".ini";
}

void OptionsFile::Read(BarPlace& bar, RecorderOptions& options) const {
  IniFile ini(path_);
  ini.Load();
  const RecorderOptions d;
  bar.Top = ini.ReadInteger("FormPosition", "SelfTop", 0);
  bar.Left = ini.ReadInteger("FormPosition", "SelfLeft", 0);
  options.FrameRateIndex = ini.ReadInteger("Option", "Frame", d.FrameRateIndex);
  options.DepthIndex = ini.ReadInteger("Option", "Color", d.DepthIndex);
  options.MarkClicks = ini.ReadBool("Option", "ShowClick", d.MarkClicks);
  options.CaptureLayeredWindows = ini.ReadBool("Option", "Captureblt", d.CaptureLayeredWindows);
  options.RecordSound = ini.ReadBool("Option", "Sound", d.RecordSound);
  options.HideBarWhileRecording = ini.ReadBool("Option", "DynamicTray", d.HideBarWhileRecording);
  options.PromptBeforeStart = ini.ReadBool("Option", "BeginTips", d.PromptBeforeStart);
  options.PromptAfterPause = ini.ReadBool("Option", "PauseTips", d.PromptAfterPause);
  options.PromptAfterStop = ini.ReadBool("Option", "EndTips", d.PromptAfterStop);
  options.StartHotKey = ReadHotKey(ini, "HotKey1");
  options.PauseHotKey = ReadHotKey(ini, "HotKey2");
  options.StopHotKey = ReadHotKey(ini, "HotKey3");
  // A selection the dialog cannot show is no selection at all.
  if (options.FrameRateIndex < 0 || options.FrameRateIndex >= RecorderOptions::FrameRateIndexCount) {
    options.FrameRateIndex = d.FrameRateIndex;
  }
  if (options.DepthIndex < 0 || options.DepthIndex >= RecorderOptions::DepthIndexCount) {
    options.DepthIndex = d.DepthIndex;
  }
  options.Area = ReadAreaMode(ini);
  options.AreaMonitor = ini.ReadString("Area", "Monitor").value_or("");
  options.LastArea = Rect{ini.ReadInteger("Area", "Left", 0), ini.ReadInteger("Area", "Top", 0),
                          ini.ReadInteger("Area", "Width", 0), ini.ReadInteger("Area", "Height", 0)};
  // A size no recording can have, or a place no desktop reaches, is no area: the next start asks
  // for one. Within these bounds its edges (Left + Width) cannot overflow.
  const auto within = [](int32_t v, int32_t low) { return v >= low && v <= 0x10000; };
  const Rect& last = options.LastArea;
  // One value out of range drops all four: a Width of 70000 exceeds 65536, so a good Left and Top
  // go with it. At the limits the right edge is 65536 + 65536 = 131072. Sizes of 0 pass, which is
  // also what missing keys read as.
  if (!within(last.Width, 0) || !within(last.Height, 0) || !within(last.Left, -0x10000) ||
      !within(last.Top, -0x10000)) {
    options.LastArea = Rect{};
  }
  options.ChooseAreaAtStart = ini.ReadBool("Area", "AskAtStart", d.ChooseAreaAtStart);
}

void OptionsFile::MakeFolder() const {
  const std::filesystem::path folder = PathFromUtf8(path_).parent_path();
  std::error_code ec;
  // The error code keeps a failure silent here; the save that follows fails in its turn and
  // reports it. A bare file name has no parent, so nothing is made.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
}

void OptionsFile::WriteOptions(const RecorderOptions& o) const {
  MakeFolder();
  IniFile ini(path_);
  ini.Load();
  ini.WriteInteger("Option", "Frame", o.FrameRateIndex);
  ini.WriteInteger("Option", "Color", o.DepthIndex);
  ini.WriteInteger("Option", "HotKey1", ShortCut::FromHotKey(o.StartHotKey));
  ini.WriteInteger("Option", "HotKey2", ShortCut::FromHotKey(o.PauseHotKey));
  ini.WriteInteger("Option", "HotKey3", ShortCut::FromHotKey(o.StopHotKey));
  ini.WriteBool("Option", "Captureblt", o.CaptureLayeredWindows);
  ini.WriteBool("Option", "Sound", o.RecordSound);
  ini.WriteBool("Option", "ShowClick", o.MarkClicks);
  ini.WriteBool("Option", "DynamicTray", o.HideBarWhileRecording);
  ini.WriteBool("Option", "BeginTips", o.PromptBeforeStart);
  ini.WriteBool("Option", "PauseTips", o.PromptAfterPause);
  ini.WriteBool("Option", "EndTips", o.PromptAfterStop);
  ini.WriteString("Area", "Mode", kAreaModeWords[size_t(o.Area)]);
  // A name that would break the file's lines is not kept.
  const bool monitorFits = std::none_of(o.AreaMonitor.begin(), o.AreaMonitor.end(),
                                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  // A line feed in the name would start a new line, which could be read back as another key. An
  // empty name is stored instead, and the other options are still saved.
  ini.WriteString("Area", "Monitor", monitorFits ? o.AreaMonitor : std::string());
  ini.WriteInteger("Area", "Left", o.LastArea.Left);
  ini.WriteInteger("Area", "Top", o.LastArea.Top);
  ini.WriteInteger("Area", "Width", o.LastArea.Width);
  ini.WriteInteger("Area", "Height", o.LastArea.Height);
  ini.WriteBool("Area", "AskAtStart", o.ChooseAreaAtStart);
  ini.Save();
}

CaptureOptions OptionsFile::ReadCapture() const {
  IniFile ini(path_);
  ini.Load();
  CaptureOptions capture;
  capture.Backend = ini.ReadString("Capture", "Backend").value_or("");
  capture.RestoreToken = ini.ReadString("Capture", "RestoreToken").value_or("");
  return capture;
}

// The check comes before the file is touched, so a refused token leaves the stored one in place.
// An empty token passes and clears it.
void OptionsFile::WriteRestoreToken(const std::string& token) const {
  // The token is the portal's text: one that could break the file's lines is not kept.
  for (const char c : token) {
    // The cast lets UTF-8 text through: where char is signed, the byte 0xE5 would be negative and
    // count as below 0x20.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      throw std::runtime_error("the screen cast portal's restore token cannot be kept in " + path_);
  }
  MakeFolder();
  IniFile ini(path_);
  ini.Load();
  ini.WriteString("Capture", "RestoreToken", token);
  ini.Save();
}

void OptionsFile::WritePosition(BarPlace bar) const noexcept {
  // The block also covers making the folder and loading, because an exception that leaves a
  // noexcept function ends the program.
  try {
    MakeFolder();
    IniFile ini(path_);
    ini.Load();
    ini.WriteInteger("FormPosition", "SelfTop", bar.Top);
    ini.WriteInteger("FormPosition", "SelfLeft", bar.Left);
    ini.Save();
  } catch (...) {
    // The place of the bar is not worth a message at close.
  }
}

}  // namespace quorvane
