// HeadFile.hdf and quorvane-play: the program at the head of every recording. Run as a
// recording it finds the data behind its own ELF image and plays it; run bare it plays, reports
// on or exports the file it is given.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "format/RecordingFormatError.h"
#include "format/StubLocator.h"
#include "platform/sdl/PlayerWindowSdl.h"
#include "player/AudioTimeline.h"
#include "player/InfoReport.h"
#include "player/PlaybackController.h"
#include "player/PlaybackMemory.h"
#include "player/PlayerCommand.h"
#include "player/PngWriter.h"
#include "player/RgbConverter.h"
#include "player/StubReplacer.h"
#include "util/AvailableMemory.h"
#include "util/StagedOutput.h"

using namespace quorvane;

// Recorders take only a stub that carries this mark (format/PlayerStubCheck); it has to stay in
// the program's data, stripped or not.
[[gnu::used]] extern const char kQuorvanePlayerStubMark[] = "QUORVANE-PLAYER-STUB/1";

namespace {

// This program's own file, and the length of its ELF image: a recording when more follows.
struct Self {
  std::string path;
  int64_t stubLength = -1;
  bool carriesRecording = false;
};

Self FindSelf() {
  Self self;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return self;
  self.path = exe.string();
  try {
    self.stubLength = StubLocator::Length(self.path);
    const auto size = std::filesystem::file_size(exe, ec);
    self.carriesRecording = !ec && static_cast<int64_t>(size) > self.stubLength;
  } catch (const RecordingFormatError&) {
  }
  return self;
}

RecordingReader OpenFor(const PlayerCommand& cmd, const Self& self) {
  if (cmd.file.empty()) return RecordingReader::Open(self.path, self.stubLength);
  return RecordingReader::Open(cmd.file);
}

int Play(const PlayerCommand& cmd, const RecordingReader& reader, const std::string& name) {
  // The window holds one screen of words (its surface at the window's size is small beside it).
  if (const std::string shortfall = PlaybackMemory::Shortfall(reader, 1, AvailableMemory::Bytes());
      !shortfall.empty()) {
    std::fprintf(stderr, "quorvane-play: %s: %s\n", reader.Path().c_str(), shortfall.c_str());
    return 1;
  }
  const AudioTimeline audio = AudioTimeline::FromRecording(reader);
  const RecordingHeader& h = reader.Header();
  PlaybackController clock(
      PlaybackSchedule::For(reader.Frames().size(), reader.Finished(), h.FrameCount, h.DurationMs, audio.DurationMs()));
  clock.Start(0, cmd.startMs, cmd.paused);
  if (reader.Truncated() || reader.Damaged())
    std::fprintf(stderr, "quorvane-play: %s: %s; playing the %zu complete frames\n", reader.Path().c_str(),
                 reader.Note().c_str(), reader.Frames().size());
  PlayerWindowSdl window(reader, audio, clock, name);
  return window.Run();
}

int WritePng(const PlayerCommand& cmd, const RecordingReader& reader) {
  if (cmd.frame >= static_cast<int64_t>(reader.Frames().size())) {
    std::fprintf(stderr, "quorvane-play: %s holds %zu frames; there is no frame %lld\n", reader.Path().c_str(),
                 reader.Frames().size(), static_cast<long long>(cmd.frame));
    return 1;
  }
  // Staged and renamed into place: an earlier picture stays whole until the new one is, and a
  // link, FIFO or device under the name is never written through.
  StagedOutput out(cmd.out, true, reader.Path());
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
  StagedOutput::RemoveStagingOn(signals, static_cast<int>(std::size(signals)));
  const FrameCanvas canvas = reader.RebuildAt(static_cast<size_t>(cmd.frame));
  const RgbConverter converter(reader.BitsPerPixel(), reader.ColourTable());
  const int32_t w = canvas.Width();
  PngWriter::Write(
      out.StagingPath(), w, canvas.Height(),
      [&](int32_t y, uint32_t* row) { converter.Convert(canvas, 0, y, w, 1, row, w); }, out.Path());
  out.Commit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The linker drops sections nothing refers to; this reference keeps the mark's.
  asm volatile("" : : "r"(kQuorvanePlayerStubMark));
  const Self self = FindSelf();
  const PlayerCommand cmd =
      PlayerCommand::Parse(std::vector<std::string>(argv + 1, argv + argc), self.carriesRecording);
  switch (cmd.mode) {
    case PlayerCommand::Mode::Help: std::fputs(PlayerCommand::UsageText(), stdout); return 0;
    case PlayerCommand::Mode::Usage:
      if (!cmd.error.empty()) std::fprintf(stderr, "quorvane-play: %s\n", cmd.error.c_str());
      std::fputs(PlayerCommand::UsageText(), stderr);
      return 2;
    default: break;
  }
  if (cmd.mode == PlayerCommand::Mode::Restub) {
    try {
      const StubReplacer::Result r = StubReplacer::Replace(cmd.stub, cmd.file, cmd.out);
      std::printf("quorvane-play: wrote %s: %lld bytes of stub, %lld bytes of recording\n", cmd.out.c_str(),
                  static_cast<long long>(r.stubBytes), static_cast<long long>(r.recordingBytes));
      return 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "quorvane-play: --restub: %s\n", e.what());
      return 1;
    }
  }
  const std::string shown = cmd.file.empty() ? self.path : cmd.file;
  int32_t width = 0, height = 0;  // the screen, once the file has told it
  try {
    const RecordingReader reader = OpenFor(cmd, self);
    width = reader.Header().Width, height = reader.Header().Height;
    if (cmd.mode == PlayerCommand::Mode::Info) {
      std::string text, damage;
      const bool whole = InfoReport::Print(reader, text, &damage);
      std::fputs(text.c_str(), stdout);
      std::fflush(stdout);
      if (whole) return 0;
      std::fprintf(stderr, "quorvane-play: %s: %s\n", shown.c_str(), damage.c_str());
      return 1;
    }
    if (cmd.mode == PlayerCommand::Mode::Png) return WritePng(cmd, reader);
    return Play(cmd, reader, std::filesystem::path(shown).filename().string());
  } catch (const std::bad_alloc&) {
    if (width > 0)
      std::fprintf(stderr, "quorvane-play: %s: not enough memory for a %dx%d screen\n", shown.c_str(), width, height);
    else
      std::fprintf(stderr, "quorvane-play: %s: not enough memory to read it\n", shown.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvane-play: %s: %s\n", shown.c_str(), e.what());
    return 1;
  }
}
