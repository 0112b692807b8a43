// quorvane-export: turns a recording into a file that chats, trackers and web pages take (MP4,
// WebM, GIF or a PNG sequence). Errors are one line on stderr and status 1; nothing is left
// under the output's name unless the export completed.
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "export/ExportCommand.h"
#include "export/ExportJob.h"
#include "export/HtmlPageWriter.h"
#include "util/ReadoutText.h"
#include "util/StagedOutput.h"

using namespace quorvane;

namespace {

std::atomic<bool> stopRequested{false};

// The first interrupt stops the export between frames; a second one (an encoder step may take
// long) takes the staging files away at once.
void RequestStop(int) {
  if (stopRequested.exchange(true)) {
    StagedOutput::RemoveAllStaging();
    _exit(130);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const ExportCommand cmd = ExportCommand::Parse(std::vector<std::string>(argv + 1, argv + argc));
  if (cmd.mode == ExportCommand::Mode::Help) {
    std::fputs(ExportCommand::UsageText(), stdout);
    return 0;
  }
  if (cmd.mode == ExportCommand::Mode::Usage) {
    std::fprintf(stderr, "quorvane-export: %s (--help tells how)\n", cmd.error.c_str());
    return 1;
  }
  // Interrupted, the export stops between frames and takes its staging file away.
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  // A crash takes them away too; only SIGKILL can leave one (".NAME.XXXXXX" beside the output).
  const int fatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
  StagedOutput::RemoveStagingOn(fatal, static_cast<int>(std::size(fatal)));

  try {
    if (cmd.format == ExportFormat::HtmlPage) {
      std::error_code ec;
      const std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
      const HtmlPageWriter::Summary s =
          HtmlPageWriter::Write(cmd.input, cmd.output, cmd.force, HtmlPageWriter::FindAssets(program));
      std::printf("%s: %s, %zu frames, the recording's %s inside\n", cmd.output.c_str(), SizeText(s.bytes).c_str(),
                  s.frames, SizeText(s.recordingBytes).c_str());
      return 0;
    }
    ExportJob job(cmd, std::cerr, isatty(STDERR_FILENO) == 1, stopRequested);
    const ExportJob::Summary s = job.Run();
    std::printf("%s: %s, %s, %lld frames of %dx%d%s, in %.1f s\n", cmd.output.c_str(), SizeText(s.bytes).c_str(),
                DurationText(static_cast<int32_t>(s.durationMs)).c_str(), static_cast<long long>(s.frames), s.width,
                s.height, s.audio ? " with sound" : "", static_cast<double>(s.elapsedMs) / 1000);
    return 0;
  } catch (const std::exception& e) {
    if (isatty(STDERR_FILENO) == 1) std::cerr << '\n';  // off the progress line
    std::fprintf(stderr, "quorvane-export: %s: %s\n", cmd.input.c_str(), e.what());
    return stopRequested ? 130 : 1;
  }
}
