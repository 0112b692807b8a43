// quorvane-edit: cuts, squeezes or redacts a recording, or drops its sound or pointer, into a
// new self-playing file. Errors are one line on stderr and status 1; OUT appears only once it
// is complete, and nothing is left behind on an error or an interruption.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "edit/EditCommandLine.h"
#include "edit/EditError.h"
#include "edit/RecordingEditor.h"
#include "export/StagedOutput.h"
#include "util/ReadoutText.h"

using namespace quorvane;

namespace {

std::atomic<bool> stopRequested{false};

void RequestStop(int) { stopRequested = true; }

}  // namespace

int main(int argc, char** argv) {
  const EditCommandLine cmd = EditCommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
  if (cmd.mode == EditCommandLine::Mode::Help) {
    std::fputs(EditCommandLine::UsageText(), stdout);
    return 0;
  }
  if (cmd.mode == EditCommandLine::Mode::Usage) {
    std::fprintf(stderr, "quorvane-edit: %s (--help tells how)\n", cmd.error.c_str());
    return 1;
  }
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);

  const bool terminal = isatty(STDERR_FILENO) == 1;
  bool progressShown = false;
  try {
    RecordingEditor editor(cmd.request);
    StagedOutput staged(cmd.request.output, cmd.request.force);
    // A line that rewrites itself, at most a few times a second, and only on a terminal.
    auto last = std::chrono::steady_clock::now();
    const auto progress = [&](size_t done, size_t total) {
      if (stopRequested) throw EditError("interrupted; " + cmd.request.output + " was not written");
      if (!terminal || total < 200) return;
      const auto now = std::chrono::steady_clock::now();
      if (done < total && now - last < std::chrono::milliseconds(250)) return;
      last = now;
      std::fprintf(stderr, "\rquorvane-edit: %3d%%", static_cast<int>(100 * done / total));
      progressShown = true;
    };
    const std::vector<std::string> said = editor.Write(staged.StagingPath(), progress);
    staged.Commit();
    if (progressShown) std::fputc('\n', stderr);
    for (const std::string& line : said) std::printf("%s\n", line.c_str());
    return 0;
  } catch (const std::exception& e) {
    if (progressShown) std::fputc('\n', stderr);
    std::fprintf(stderr, "quorvane-edit: %s\n", e.what());
    return stopRequested ? 130 : 1;
  }
}
