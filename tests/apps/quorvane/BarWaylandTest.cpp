// The bar on a Wayland session as users meet it (run by tests/support/run-with-sway.sh): Qt's
// wayland platform, the screen cast portal for the pictures, `quorvane --command` for start,
// pause, resume and stop with the prompts of the hot keys, and the tray through
// StatusNotifierItem, seen by a watcher of the test's own on the private session bus.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/IniFile.h"
#include "capture/PointerTracker.h"
#include "format/RecordingReader.h"
#include "support/ChildProcess.h"
#include "support/FakePlayerStub.h"
#include "support/TempDir.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 30s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

struct Rect {
  int x, y, width, height;
};

// The place of the window titled `title` in sway's tree, if it is shown.
std::optional<Rect> WindowRect(const std::string& title) {
  std::string tree;
  for (char c : Output("swaymsg -t get_tree -r"))
    if (c != ' ' && c != '\n') tree += c;
  const size_t name = tree.find("\"name\":\"" + title + "\"");
  if (name == std::string::npos) return std::nullopt;
  const size_t rect = tree.rfind("\"rect\":{", name);
  if (rect == std::string::npos) return std::nullopt;
  Rect r{};
  if (std::sscanf(tree.c_str() + rect, "\"rect\":{\"x\":%d,\"y\":%d,\"width\":%d,\"height\":%d", &r.x, &r.y, &r.width,
                  &r.height) != 4)
    return std::nullopt;
  return r;
}

void Sway(const std::string& command) {
  ASSERT_EQ(std::system(("swaymsg -q '" + command + "'").c_str()), 0) << command;
}

int SendCommand(const std::string& word) {
  const int status = std::system(("'" QUORVANE_APP "' --command " + word).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every pixel of a 32-bit screen outside `spare` is `rgb`.
bool AllPixelsBut(const FrameCanvas& canvas, uint32_t rgb, Rect spare) {
  for (int32_t y = 0; y < canvas.Height(); ++y) {
    const uint8_t* row = canvas.Row(y);
    for (int32_t x = 0; x < canvas.Width(); ++x) {
      if (x >= spare.x && x < spare.x + spare.width && y >= spare.y && y < spare.y + spare.height) continue;
      const uint8_t* p = row + x * 4;
      if (p[0] != (rgb & 0xFF) || p[1] != ((rgb >> 8) & 0xFF) || p[2] != ((rgb >> 16) & 0xFF)) return false;
    }
  }
  return true;
}

class BarWayland : public ::testing::Test {
 protected:
  void SetUp() override {
    // Its own copy with its options beside it (a portable copy keeps them there), and a home of
    // its own without a videos folder, so that the recordings land in this test's folder too.
    setenv("HOME", dir.Path().c_str(), 1);
    fs::copy_file(QUORVANE_APP, dir / "quorvane");
    WriteAll(dir / "HeadFile.hdf", FakePlayerStub());
    // 10 frames a second at 32 bits, into the tray at the start, every prompt on.
    std::ofstream(dir / "quorvane.ini") << "[Option]\nFrame=9\nColor=3\nDynamicTray=1\nBeginTips=1\nPauseTips=1\n"
                                           "EndTips=1\n";
    watcher = std::make_unique<ChildProcess>(std::vector<std::string>{QUORVANE_WATCHER});
    ASSERT_EQ(watcher->ReadLine(10s), "ready");
    pointer = std::make_unique<ChildProcess>(std::vector<std::string>{QUORVANE_POINTER});
    ASSERT_EQ(pointer->ReadLine(10s), "ready");
    bar = std::make_unique<ChildProcess>(std::vector<std::string>{"/bin/sh", "-c", "exec ./quorvane >bar.log 2>&1"},
                                         dir.Path().string());
    ASSERT_TRUE(WaitFor([] { return WindowRect("Quorvane").has_value(); })) << Log();
  }

  std::string Log() const {
    std::ifstream in(dir / "bar.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string Recording() const {
    for (const auto& entry : fs::directory_iterator(dir.Path()))
      if (entry.path().filename().string().rfind("SCR_", 0) == 0) return entry.path().string();
    return "";
  }

  void ClickAt(int x, int y) {
    pointer->Write("click " + std::to_string(x) + " " + std::to_string(y) + "\n");
    ASSERT_EQ(pointer->ReadLine(10s), "done");
  }

  // Frames in the recording so far.
  static size_t Frames(const std::string& path) {
    try {
      return RecordingReader::Open(path).Frames().size();
    } catch (const std::exception&) {
      return 0;
    }
  }
  // True when no frame is added over half a second.
  static bool Still(const std::string& path) {
    const size_t before = Frames(path);
    std::this_thread::sleep_for(500ms);
    return Frames(path) == before;
  }

  // A prompt is a window titled "Quorvane" while the bar sits in the tray; closing it is its OK.
  void AnswerPrompt(const std::string& what, const std::string& pausedRecording = "") {
    ASSERT_TRUE(WaitFor([] { return WindowRect("Quorvane").has_value(); })) << "no " << what << " prompt";
    // While it is open the recording stays paused (or stopped).
    if (!pausedRecording.empty()) {
      EXPECT_TRUE(Still(pausedRecording)) << "frames while the " << what << " prompt was open";
    }
    Sway("[title=\"^Quorvane$\"] kill");
    ASSERT_TRUE(WaitFor([] { return !WindowRect("Quorvane").has_value(); })) << "the " << what << " prompt stayed";
  }

  TempDir dir;
  std::unique_ptr<ChildProcess> watcher, pointer, bar;
};

TEST_F(BarWayland, CommandsDriveARecordingThroughThePortalWithPromptsAndATrayItem) {
  const std::string log = Log();
  EXPECT_NE(log.find("the window system is wayland"), std::string::npos) << log;
  EXPECT_NE(log.find("the compositor places the bar"), std::string::npos) << log;

  // start: the settings dialog, as the Start button gives it; OK at 108,324 inside its border.
  ASSERT_EQ(SendCommand("start"), 0);
  std::optional<Rect> dialog;
  ASSERT_TRUE(WaitFor([&] { return (dialog = WindowRect("Vandrel精简录象参数")).has_value(); })) << "no dialog";
  std::this_thread::sleep_for(500ms);
  ClickAt(dialog->x + 8 + 108 + 37, dialog->y + 8 + 324 + 12);
  ASSERT_TRUE(WaitFor([] { return !WindowRect("Vandrel精简录象参数").has_value(); })) << "the dialog stayed";
  ASSERT_TRUE(WaitFor([&] { return !Recording().empty(); })) << Log();
  const std::string path = Recording();
  // The bar went into the tray: its item registered with the watcher.
  EXPECT_TRUE(WaitFor([] { return !WindowRect("Quorvane").has_value(); })) << "the bar stayed";
  const std::optional<std::string> item = watcher->ReadLine(10s);
  ASSERT_TRUE(item.has_value()) << "no tray item registered";
  EXPECT_EQ(item->rfind("registered ", 0), 0u) << *item;
  // The pointer rests in a corner, out of the way of the pictures judged below.
  pointer->Write("move 1919 1079\n");
  ASSERT_EQ(pointer->ReadLine(10s), "done");

  std::this_thread::sleep_for(1s);
  Sway("output HEADLESS-1 bg #cc3300 solid_color");
  std::this_thread::sleep_for(1500ms);
  // pause: paused first, then its prompt; resume: its prompt first, then on.
  ASSERT_EQ(SendCommand("pause"), 0);
  AnswerPrompt("pause", path);
  ASSERT_EQ(SendCommand("resume"), 0);
  AnswerPrompt("start", path);
  EXPECT_TRUE(WaitFor([&] { return !Still(path); })) << "the recording did not resume";
  std::this_thread::sleep_for(1s);
  // stop: the file is complete before its prompt shows.
  ASSERT_EQ(SendCommand("stop"), 0);
  ASSERT_TRUE(WaitFor([] { return WindowRect("Quorvane").has_value(); })) << "no stop prompt";
  {
    RecordingReader reader = RecordingReader::Open(path);
    EXPECT_TRUE(reader.Finished());
    EXPECT_FALSE(reader.Damaged()) << reader.Note();
    EXPECT_EQ(reader.Header().Width, 1920);
    EXPECT_EQ(reader.Header().Height, 1080);
    ASSERT_GE(reader.Frames().size(), 20u);
    EXPECT_EQ(reader.Frames().size(), size_t(reader.Header().FrameCount));
    // The last frame is sway's new background, but for the pointer that sway drew into the
    // picture at the bottom right corner.
    EXPECT_TRUE(AllPixelsBut(reader.RebuildAt(reader.Frames().size() - 1), 0xCC3300, {1856, 1016, 64, 64}));
    EXPECT_EQ(reader.Frames().back().CursorX, PointerTracker::Unknown);
  }
  AnswerPrompt("stop");

  bar->Signal(SIGTERM);
  const std::optional<int> status = bar->Wait(30s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  IniFile ini(dir / "quorvane.ini");
  ini.Load();
  EXPECT_FALSE(ini.ReadString("Capture", "RestoreToken").value_or("").empty()) << "the portal's token was not kept";
  EXPECT_EQ(ini.ReadInteger("Option", "Color", -1), 3);
}

}  // namespace
}  // namespace quorvane::test
