// quorvane-edit: cuts, squeezes or redacts a recording, or drops its sound or pointer, into a
// new self-playing file. Errors are one line on stderr and status 1; OUT appears only once it
// is complete, and nothing is left behind on an error or an interruption.
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "edit/EditCommandLine.h"
#include "edit/EditError.h"
#include "edit/RecordingEditor.h"
#include "util/StagedOutput.h"
#ifdef _WIN32
#include "platform/win32/WideTextWin32.h"
#endif

using namespace quorvane;

namespace {

std::atomic<bool> stopRequested{false};

void RequestStop(int) { stopRequested = true; }

bool ErrorsGoToTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) == 1;
#endif
}

int Run(const std::vector<std::string>& args) {
  const EditCommandLine cmd = EditCommandLine::Parse(args);
  if (cmd.mode == EditCommandLine::Mode::Help) {
    std::fputs(EditCommandLine::UsageText(), stdout);
    return 0;
  }
  if (cmd.mode == EditCommandLine::Mode::Usage) {
    std::fprintf(stderr, "quorvane-edit: %s (--help tells how)\n", cmd.error.c_str());
    return 1;
  }
  // Interrupted, the edit stops between frames and takes its staging file away.
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
#ifndef _WIN32
  std::signal(SIGHUP, RequestStop);
#endif

  const bool terminal = ErrorsGoToTerminal();
  bool progressShown = false;
  try {
    RecordingEditor editor(cmd.request);
    StagedOutput staged(cmd.request.output, cmd.request.force, cmd.request.input);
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

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** wargv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(WideTextWin32::ToUtf8(wargv[i]));
  return Run(args);
}
#else
int main(int argc, char** argv) { return Run(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
