// The program as users meet it: the real quorvane on this test's Xvfb with a tray host, driven
// with xdotool, recording the real screen; the file it leaves is read back with the reader.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/IniFile.h"
#include "format/RecordingReader.h"
#include "support/FakePlayerStub.h"
#include "support/TempDir.h"

// Last: Xlib defines words (None, Status) the headers above use.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

void Xdo(const std::string& args) {
  const std::string command = "xdotool " + args;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 30s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// The id of a visible window whose name matches `pattern`, or "".
std::string VisibleWindow(const std::string& pattern) {
  std::string out = Output("xdotool search --onlyvisible --name '" + pattern + "' 2>/dev/null");
  return out.substr(0, out.find('\n'));
}

// The ids of every visible window whose name matches `pattern`.
std::vector<std::string> VisibleWindows(const std::string& pattern) {
  std::istringstream out(Output("xdotool search --onlyvisible --name '" + pattern + "' 2>/dev/null"));
  std::vector<std::string> ids;
  for (std::string id; std::getline(out, id);)
    if (!id.empty()) ids.push_back(id);
  return ids;
}

// The complete frame records a recording in progress holds so far; 0 while its headers are
// still being written.
size_t FramesSoFar(const std::string& path) {
  try {
    return RecordingReader::Open(path).Frames().size();
  } catch (const std::exception&) {
    return 0;
  }
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& folder) {
  pid_t pid = fork();
  if (pid == 0) {
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Waits for the process to end; its exit status, or -1 when it had to be killed.
int Reap(pid_t pid, std::chrono::milliseconds limit = 30s) {
  int status = 0;
  const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// `quorvane --command word`: its exit status, with what it wrote.
int SendCommand(const std::string& word, std::string& said) {
  said.clear();
  FILE* pipe = popen(("'" QUORVANE_APP "' --command " + word + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) said += buffer;
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Its own runtime folder, so that `quorvane --command` reaches this bar and no other.
    fs::create_directory(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
    // A home of its own: the options file goes to its configuration folder and, with no videos
    // folder there, the recordings into the home folder itself.
    setenv("HOME", dir.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    fs::copy_file(QUORVANE_APP, dir / "quorvane");
    test::WriteAll(dir / "HeadFile.hdf", test::FakePlayerStub());
    trayer = Spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                    "--heighttype", "pixel", "--height", "24"},
                   "");
    app = Spawn({dir / "quorvane"}, dir.Path().string());
    ASSERT_TRUE(WaitFor([] { return !VisibleWindow("^Quorvane$").empty(); })) << "the bar never showed";
    std::this_thread::sleep_for(500ms);  // the tray host and the bar settle
  }
  void TearDown() override {
    if (app > 0) {
      kill(app, SIGKILL);
      waitpid(app, nullptr, 0);
    }
    kill(trayer, SIGTERM);
    waitpid(trayer, nullptr, 0);
  }

  // Start on the bar, up to the settings dialog.
  static void OpenSettings() {
    Xdo("mousemove 390 165 click 1");
    ASSERT_NO_FATAL_FAILURE(WaitForSettings());
  }

  static void WaitForSettings() {
    ASSERT_TRUE(WaitFor([] { return !VisibleWindow("Vandrel").empty(); })) << "no settings dialog";
    std::this_thread::sleep_for(500ms);
  }

  // In the open dialog: `keys` (xdotool's names) typed into the Stop hot-key field.
  static void TypeStopHotKey(const std::string& keys) {
    Xdo("mousemove 437 489 click 1");  // the Stop hotkey field
    std::this_thread::sleep_for(300ms);
    Xdo("key " + keys);
    std::this_thread::sleep_for(300ms);
  }

  // Start on the bar, then the dialog's fields as a user fills them, then OK.
  void Start(const std::function<void()>& fill) {
    ASSERT_NO_FATAL_FAILURE(OpenSettings());
    fill();
    Xdo("mousemove 486 525 click 1");  // OK at 108,324 inside the dialog at 333,181
    ASSERT_TRUE(WaitFor([] { return VisibleWindow("Vandrel").empty(); })) << "the dialog stayed";
    ASSERT_TRUE(WaitFor([&] { return !Recording().empty(); }));
  }

  // SIGTERM to the bar, which completes any recording and exits cleanly.
  void TerminateApp() {
    kill(app, SIGTERM);
    EXPECT_EQ(Reap(app), 0);
    app = -1;
  }

  std::string Recording() {
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
      if (entry.path().filename().string().rfind("SCR_", 0) == 0) return entry.path().string();
    }
    return "";
  }

  TempDir dir;
  pid_t trayer = -1, app = -1;
};

TEST_F(EndToEndTest, StartOkRecordStopByHotKeyAndThePrompt) {
  Start([] { TypeStopHotKey("ctrl+shift+F9"); });
  // HideBarWhileRecording is on by default: the bar went into the tray.
  EXPECT_TRUE(WaitFor([] { return VisibleWindow("^Quorvane$").empty(); }));
  const std::string path = Recording();
  // A few seconds of recording (and, however busy the machine, the frames counted below); the
  // file grows with every frame.
  const auto grown = fs::file_size(path);
  std::this_thread::sleep_for(3s);
  ASSERT_TRUE(WaitFor([&] { return FramesSoFar(path) >= 6; })) << "fewer than 6 frames written";
  EXPECT_GT(fs::file_size(path), grown);

  Xdo("key ctrl+shift+F9");
  std::string prompt;
  ASSERT_TRUE(WaitFor([&] { return !(prompt = VisibleWindow("^Quorvane$")).empty(); })) << "no stop prompt";

  // The stop came before its prompt: the file is complete now.
  RecordingReader reader = RecordingReader::Open(path);
  EXPECT_TRUE(reader.Finished());
  EXPECT_FALSE(reader.Truncated());
  EXPECT_FALSE(reader.Damaged()) << reader.Note();
  EXPECT_GE(reader.Header().FrameCount, 6);  // about 3 s at 6 frames per second
  EXPECT_EQ(reader.Frames().size(), size_t(reader.Header().FrameCount));
  EXPECT_GT(reader.Header().DurationMs, 2500);
  EXPECT_EQ(reader.Header().Width, 1024);
  EXPECT_EQ(reader.StubLength(), int64_t(fs::file_size(dir / "HeadFile.hdf")));

  Xdo("windowfocus --sync " + prompt + " key Return");
  ASSERT_TRUE(WaitFor([] { return VisibleWindow("^Quorvane$").empty(); })) << "the prompt stayed";

  TerminateApp();
  IniFile ini(dir / "config/quorvane/quorvane.ini");
  ini.Load();
  EXPECT_EQ(ini.ReadInteger("Option", "HotKey3", -1), 0x6078);
  EXPECT_EQ(ini.ReadInteger("FormPosition", "SelfLeft", -1), 374);
  EXPECT_EQ(ini.ReadInteger("FormPosition", "SelfTop", -1), 149);
}

// A Stop key that another X client holds (XGrabKey answers BadAccess) is named in a warning,
// which comes before the recording starts.
TEST_F(EndToEndTest, AHotKeyAnotherClientHoldsIsWarnedOfBeforeTheRecording) {
  const std::string bar = VisibleWindow("^Quorvane$");
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_NO_FATAL_FAILURE(OpenSettings());
  ASSERT_NO_FATAL_FAILURE(TypeStopHotKey("ctrl+shift+F10"));
  // Taken once the field has it: a grab now would keep the key from the field too.
  XGrabKey(other, XKeysymToKeycode(other, XK_F10), ControlMask | ShiftMask, DefaultRootWindow(other), False,
           GrabModeAsync, GrabModeAsync);
  XSync(other, False);
  Xdo("mousemove 486 525 click 1");  // OK
  std::string warning;
  ASSERT_TRUE(WaitFor([&] {
    for (const std::string& id : VisibleWindows("^Quorvane$"))
      if (id != bar) warning = id;
    return !warning.empty();
  })) << "no warning; recording: "
      << Recording();
  EXPECT_TRUE(Recording().empty()) << "the recording starts after the warning";
  Xdo("windowfocus --sync " + warning + " key Return");
  EXPECT_TRUE(WaitFor([&] { return !Recording().empty(); })) << "no recording after the warning";
  XCloseDisplay(other);
  TerminateApp();
}

TEST_F(EndToEndTest, SigTermDuringARecordingCompletesTheFile) {
  Start([] {});
  const std::string path = Recording();
  ASSERT_TRUE(WaitFor([&] { return FramesSoFar(path) >= 3; })) << "fewer than 3 frames written";
  TerminateApp();
  RecordingReader reader = RecordingReader::Open(path);
  EXPECT_TRUE(reader.Finished());
  EXPECT_GE(reader.Header().FrameCount, 3);
  EXPECT_EQ(reader.Frames().size(), size_t(reader.Header().FrameCount));
}

// An area chosen in the dialog is drawn on the overlay after OK, and only it is recorded.
TEST_F(EndToEndTest, AnAreaDrawnOnTheOverlayAfterOkIsRecordedAndKept) {
  ASSERT_NO_FATAL_FAILURE(OpenSettings());
  Xdo("mousemove 640 293 click 1");  // "选定区域", in the column right of the designed controls
  std::this_thread::sleep_for(300ms);
  Xdo("mousemove 486 525 click 1");
  ASSERT_TRUE(WaitFor([] { return !VisibleWindow("^选择录制范围$").empty(); })) << "no overlay";
  EXPECT_TRUE(Recording().empty()) << "the recording waits for the choice";
  Xdo("mousemove 200 150 mousedown 1 mousemove 350 250 mousemove 520 390 mouseup 1");
  Xdo("key Return");
  ASSERT_TRUE(WaitFor([&] { return !Recording().empty(); }));
  const std::string path = Recording();
  ASSERT_TRUE(WaitFor([&] { return FramesSoFar(path) >= 1; })) << "no frame written";
  TerminateApp();
  RecordingReader reader = RecordingReader::Open(path);
  EXPECT_TRUE(reader.Finished());
  EXPECT_EQ(reader.Header().Width, 320);
  EXPECT_EQ(reader.Header().Height, 240);
  IniFile ini(dir / "config/quorvane/quorvane.ini");
  ini.Load();
  EXPECT_EQ(ini.ReadString("Area", "Mode").value_or(""), "area");
  EXPECT_EQ(ini.ReadInteger("Area", "Left", -1), 200);
  EXPECT_EQ(ini.ReadInteger("Area", "Top", -1), 150);
  EXPECT_EQ(ini.ReadInteger("Area", "Width", -1), 320);
  EXPECT_EQ(ini.ReadInteger("Area", "Height", -1), 240);
}

TEST_F(EndToEndTest, AMissingStubIsReportedAndTheProgramEndsAfterSavingTheOptions) {
  fs::remove(dir / "HeadFile.hdf");
  ASSERT_NO_FATAL_FAILURE(OpenSettings());
  Xdo("mousemove 486 525 click 1");
  std::string box;
  ASSERT_TRUE(WaitFor([&] { return !(box = VisibleWindow("^提示$")).empty(); })) << "no message";
  EXPECT_EQ(waitpid(app, nullptr, WNOHANG), 0) << "the program waits for the user";
  Xdo("windowfocus --sync " + box + " key Return");
  EXPECT_EQ(Reap(app), 0);
  app = -1;
  EXPECT_TRUE(Recording().empty());
  IniFile ini(dir / "config/quorvane/quorvane.ini");
  ini.Load();
  EXPECT_EQ(ini.ReadInteger("Option", "Frame", -1), 5);
  EXPECT_EQ(ini.ReadInteger("FormPosition", "SelfLeft", -1), 374);
}

TEST_F(EndToEndTest, CommandsFromAnotherProcessDriveARecordingWithThePrompts) {
  std::string said;
  // Start opens the settings dialog, as the bar's button does.
  ASSERT_EQ(SendCommand("start", said), 0) << said;
  ASSERT_NO_FATAL_FAILURE(WaitForSettings());
  Xdo("mousemove 486 525 click 1");
  ASSERT_TRUE(WaitFor([&] { return !Recording().empty(); }));
  const std::string path = Recording();
  EXPECT_TRUE(WaitFor([] { return VisibleWindow("^Quorvane$").empty(); })) << "the bar went to the tray";
  std::this_thread::sleep_for(1500ms);

  // Each later word shows the prompt a hot key shows; Return answers it.
  const auto answerPrompt = [] {
    std::string prompt;
    EXPECT_TRUE(WaitFor([&] { return !(prompt = VisibleWindow("^Quorvane$")).empty(); })) << "no prompt";
    if (prompt.empty()) return;
    Xdo("windowfocus --sync " + prompt + " key Return");
    EXPECT_TRUE(WaitFor([] { return VisibleWindow("^Quorvane$").empty(); })) << "the prompt stayed";
  };
  ASSERT_EQ(SendCommand("pause", said), 0) << said;
  answerPrompt();
  const auto pausedSize = fs::file_size(path);
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(fs::file_size(path), pausedSize) << "nothing is written while paused";

  // A word the bar does not know is refused by the bar itself, which goes on.
  const int raw = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, (dir / "runtime/quorvane/command").c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(connect(raw, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ASSERT_EQ(send(raw, "format\n", 7, MSG_NOSIGNAL), 7);
  char answer[16] = {};
  EXPECT_GT(recv(raw, answer, sizeof answer - 1, 0), 0);
  close(raw);
  EXPECT_STREQ(answer, "refused\n");

  ASSERT_EQ(SendCommand("resume", said), 0) << said;
  answerPrompt();
  EXPECT_TRUE(WaitFor([&] { return fs::file_size(path) > pausedSize; })) << "recording again";
  ASSERT_TRUE(WaitFor([&] { return FramesSoFar(path) >= 6; })) << "fewer than 6 frames written";

  ASSERT_EQ(SendCommand("stop", said), 0) << said;
  std::string prompt;
  ASSERT_TRUE(WaitFor([&] { return !(prompt = VisibleWindow("^Quorvane$")).empty(); })) << "no stop prompt";
  RecordingReader reader = RecordingReader::Open(path);
  EXPECT_TRUE(reader.Finished());
  EXPECT_FALSE(reader.Damaged()) << reader.Note();
  EXPECT_GE(reader.Header().FrameCount, 6);  // as many as the file held before the stop
  EXPECT_EQ(reader.Frames().size(), size_t(reader.Header().FrameCount));
  Xdo("windowfocus --sync " + prompt + " key Return");

  TerminateApp();
  EXPECT_FALSE(fs::exists(dir / "runtime/quorvane/command")) << "the bar took its socket away";
}

TEST(EndToEndCommandTest, WithoutABarOrWithAForeignWordTheCommandFails) {
  TempDir runtime;
  setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  std::string said;
  EXPECT_EQ(SendCommand("stop", said), 1);
  EXPECT_NE(said.find("no Quorvane bar is running"), std::string::npos) << said;
  EXPECT_EQ(SendCommand("record", said), 2);
  EXPECT_NE(said.find("start, pause, resume or stop"), std::string::npos) << said;
}

}  // namespace
}  // namespace quorvane::test
