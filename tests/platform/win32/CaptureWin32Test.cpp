// The Win32 screen grab, mouse hook and quorvane-record.exe under Wine, over a window of known
// colours that the test shows at the screen's top left corner.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "SceneWin32.h"
#include "format/RecordingReader.h"
#include "platform/win32/ClickWatcherWin32.h"
#include "platform/win32/ScreenGrabberWin32.h"
#include "platform/win32/WideTextWin32.h"
#include "player/RgbConverter.h"
#include "recorder/Recorder.h"
#include "support/ChildProcessWin32.h"
#include "support/DesktopInputWin32.h"
#include "support/FakePlayerStub.h"
#include "support/FakeTickClock.h"
#include "support/TempDir.h"
#include "util/RowStride.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using test::Pump;
using test::Scene;
using test::SceneHeight;
using test::SceneRgb;
using test::SceneWidth;

TEST(ScreenGrabberWin32Test, GrabsTheSceneAtEveryDepthWithZeroPadAndSlicesThatMatch) {
  Scene scene;
  ScreenGrabberWin32 grabber;
  ASSERT_GE(grabber.Open().Width, SceneWidth);
  for (int32_t bits : {32, 16, 8, 4}) {
    SCOPED_TRACE(testing::Message() << bits << " bits");
    std::vector<uint8_t> table(bits <= 8 ? size_t{4} << bits : 0);
    if (bits <= 8) grabber.QueryPalette(bits, table.data());
    const int32_t stride = RowStride(SceneWidth * bits);
    // An odd width: the last word has pad bits at 4, 8 and 16 bits.
    const int32_t width = SceneWidth - 3, grabStride = RowStride(width * bits);
    std::vector<uint8_t> rows(size_t(grabStride) * 4, 0xAB);
    grabber.BeginScan();
    grabber.GrabRect(Rect{0, 40, width, 4}, bits, rows.data(), true);
    std::vector<uint8_t> slice(size_t(RowStride(80 * bits)) * 4, 0xAB);
    const int32_t sliceX = 32;  // on a word at every depth
    grabber.GrabRect(Rect{sliceX, 40, 80, 4}, bits, slice.data(), true);
    grabber.EndScan();

    auto pixel = [&](const std::vector<uint8_t>& data, int32_t rowStride, int32_t row, int32_t x) -> uint32_t {
      const uint8_t* p = data.data() + size_t(row) * rowStride;
      switch (bits) {
        case 32: return uint32_t(p[x * 4]) | uint32_t(p[x * 4 + 1]) << 8 | uint32_t(p[x * 4 + 2]) << 16;
        case 16: return uint32_t(p[x * 2]) | uint32_t(p[x * 2 + 1]) << 8;
        case 8: return p[x];
        default: return x % 2 ? p[x / 2] & 0x0F : p[x / 2] >> 4;
      }
    };
    auto expected = [&](int32_t x) -> uint32_t {
      const uint32_t rgb = SceneRgb(x);
      if (bits == 32) return rgb;
      if (bits == 16) return ((rgb >> 19) & 0x1F) << 10 | ((rgb >> 11) & 0x1F) << 5 | ((rgb >> 3) & 0x1F);
      return ~0u;  // checked through the table below
    };
    for (int32_t row = 0; row < 4; ++row) {
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t v = pixel(rows, grabStride, row, x);
        if (bits >= 16) {
          ASSERT_EQ(v, expected(x)) << "row " << row << " x " << x;
        } else {
          const uint32_t rgb = uint32_t(table[v * 4 + 2]) << 16 | uint32_t(table[v * 4 + 1]) << 8 | table[v * 4];
          ASSERT_EQ(rgb, SceneRgb(x)) << "row " << row << " x " << x << " index " << v;
        }
      }
      // Pad bits past the last pixel are zero; a 32-bit pixel's fourth byte too.
      const uint8_t* r = rows.data() + size_t(row) * grabStride;
      if (bits == 32) {
        for (int32_t x = 0; x < width; ++x) ASSERT_EQ(r[x * 4 + 3], 0);
      } else {
        const size_t used = size_t(width) * bits;
        if (used % 8) {
          EXPECT_EQ(r[used / 8] & (0xFF >> (used % 8)), 0);
        }
        for (size_t b = (used + 7) / 8; b < size_t(grabStride); ++b) EXPECT_EQ(r[b], 0) << "byte " << b;
      }
      // The slice is the matching part of the wider grab.
      for (int32_t x = 0; x < 80; ++x)
        ASSERT_EQ(pixel(slice, RowStride(80 * bits), row, x), pixel(rows, grabStride, row, sliceX + x)) << x;
    }
    (void)stride;
  }
}

TEST(ScreenGrabberWin32Test, ListsTheMonitorAndTellsAWindowsFrameWhileItMovesOrIsMinimisedUntilItCloses) {
  ScreenGrabberWin32 grabber;
  const Rect primary = grabber.Open();
  const std::vector<Monitor> monitors = grabber.Monitors();
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0].Index, 1);
  EXPECT_EQ(monitors[0].Name, "\\\\.\\DISPLAY1");
  EXPECT_EQ(monitors[0].Bounds, primary);
  EXPECT_TRUE(monitors[0].Primary);

  Scene scene({200, 120});
  const uint64_t id = reinterpret_cast<uintptr_t>(scene.Handle());
  EXPECT_EQ(grabber.WindowFrame(id), (Rect{200, 120, SceneWidth, SceneHeight}));
  SetWindowPos(scene.Handle(), nullptr, 230, 140, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(grabber.WindowFrame(id), (Rect{230, 140, SceneWidth, SceneHeight}));
  // Minimised, it keeps the frame it had.
  ShowWindow(scene.Handle(), SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(scene.Handle()));
  EXPECT_EQ(grabber.WindowFrame(id), (Rect{230, 140, SceneWidth, SceneHeight}));
  scene.Close();
  EXPECT_EQ(grabber.WindowFrame(id), std::nullopt);
}

// The recorded rectangle reaches past the screen's top left corner: what lies off every monitor
// is black, the rest is the scene where it is on the screen.
TEST(ScreenGrabberWin32Test, AnAreaPartlyOffTheScreenGrabsBlackWhereNoMonitorIs) {
  Scene scene;
  ScreenGrabberWin32 grabber;
  grabber.Open();
  const Rect area{-64, -8, 128, 24};
  grabber.SetRecordedArea(area);
  std::vector<uint8_t> rows(size_t(area.Width) * 4 * area.Height, 0xAB);
  grabber.BeginScan();
  grabber.GrabRect(area, 32, rows.data(), false);
  grabber.EndScan();
  EXPECT_EQ(grabber.FailedGrabs(), 0);
  for (int32_t y = 0; y < area.Height; ++y)
    for (int32_t x = 0; x < area.Width; ++x) {
      const uint8_t* p = rows.data() + (size_t(y) * area.Width + x) * 4;
      const uint32_t rgb = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      const int32_t screenX = area.Left + x, screenY = area.Top + y;
      const uint32_t expected = screenX < 0 || screenY < 0 ? 0 : SceneRgb(screenX);
      ASSERT_EQ(rgb, expected) << "at " << screenX << "," << screenY;
    }
}

struct SilentHost : RecorderListener {};

// The system's watcher, counting the presses it hands on, so that a test waits for one.
class CountedClicks final : public ClickSource {
 public:
  bool Start(PressHandler onPress) override {
    return watcher_.Start([this, onPress](MouseButton button) {
      ++presses;
      onPress(button);
    });
  }
  bool Stop() override { return watcher_.Stop(); }
  int presses = 0;

 private:
  ClickWatcherWin32 watcher_;
};

TEST(ScreenGrabberWin32Test, ARecordingOfTheSceneRebuildsItAndAClickSentAnywhereMarksTheNextFrame) {
  Scene scene;
  test::TempDir dir;
  test::WriteAll(dir / "HeadFile.hdf", test::FakePlayerStub());
  ScreenGrabberWin32 grabber;
  CountedClicks clicks;
  test::FakeTickClock clock;
  SilentHost host;
  Recorder recorder(grabber, clock, host, &clicks);
  recorder.Settings().StubPath = dir / "HeadFile.hdf";
  recorder.Settings().BitsPerPixel = 32;
  recorder.Settings().MarkClicks = true;
  const std::string out = dir / "scene.exe";
  ASSERT_EQ(recorder.Start(out), Recorder::StartResult::Started);
  for (int i = 0; i < 18; ++i) {
    Pump();
    recorder.Tick();
  }
  // A left press and release away from the scene, injected as a user's would be.
  SetCursorPos(400, 300);
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ASSERT_EQ(SendInput(2, input, sizeof(INPUT)), 2u);
  // The hook is called while the thread takes its messages.
  ASSERT_TRUE(test::PumpUntil([&] { return clicks.presses > 0; })) << "the press never reached the recorder";
  recorder.Tick();
  recorder.Tick();
  clock.Advance(2000);
  recorder.Stop();

  const RecordingReader reader = RecordingReader::Open(out, int64_t(test::FakePlayerStub().size()));
  ASSERT_EQ(reader.Frames().size(), 20u);
  EXPECT_EQ(reader.Frames()[17].ClickCode, 0);
  EXPECT_EQ(reader.Frames()[18].ClickCode, 1) << "the press marks the frame after it";
  EXPECT_EQ(reader.Frames()[19].ClickCode, 0);
  EXPECT_EQ(reader.Frames()[18].CursorX, 400);
  EXPECT_EQ(reader.Frames()[18].CursorY, 300);
  const RgbConverter converter(32, reader.ColourTable());
  const std::vector<uint32_t> picture = converter.Convert(reader.RebuildAt(19));
  const int32_t width = reader.Header().Width;
  for (int32_t y = 0; y < SceneHeight; y += 7)
    for (int32_t x = 0; x < SceneWidth; ++x) ASSERT_EQ(picture[size_t(y) * width + x], SceneRgb(x)) << x << "," << y;
}

// A frame may keep the recording's thread busy for seconds; meanwhile the desktop's mouse must
// not wait for the hook (the system would remove it), and the press reaches the handler later.
TEST(ClickWatcherWin32Test, APressWhileTheThreadIsBusyIsTakenAtOnceAndDeliveredAfterwards) {
  ClickWatcherWin32 clicks;
  std::vector<MouseButton> presses;
  ASSERT_TRUE(clicks.Start([&presses](MouseButton button) { presses.push_back(button); }));
  const HANDLE sent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(sent, nullptr);
  std::thread user([sent] {
    test::ClickAt({300, 200}, MOUSEEVENTF_RIGHTDOWN);
    SetEvent(sent);
  });
  // Busy, as in a long tick: no message of this thread is taken.
  const bool sentWhileBusy = WaitForSingleObject(sent, 15000) == WAIT_OBJECT_0;
  EXPECT_TRUE(sentWhileBusy) << "the click waited for the busy thread";
  EXPECT_TRUE(presses.empty()) << "presses reach the handler on the thread that started the watcher";
  // A hook the busy thread had to answer would have let the system pass the press on without it.
  EXPECT_TRUE(test::PumpUntil([&] { return WaitForSingleObject(sent, 0) == WAIT_OBJECT_0 && !presses.empty(); }));
  user.join();
  CloseHandle(sent);
  EXPECT_EQ(presses, std::vector<MouseButton>{MouseButton::Right});

  // The hook is still there; after the stop no press arrives.
  test::ClickAt({310, 210});
  EXPECT_TRUE(test::PumpUntil([&] { return presses.size() == 2; }));
  EXPECT_EQ(presses, (std::vector<MouseButton>{MouseButton::Right, MouseButton::Left}));
  EXPECT_TRUE(clicks.Stop());
  test::ClickAt({320, 220});
  test::PumpFor(200ms);
  EXPECT_EQ(presses.size(), 2u);
  EXPECT_FALSE(clicks.Stop());
}

TEST(QuorvaneRecordWin32Test, RecordsTheScreenForTheGivenSecondsAndCompletesTheFile) {
  Scene scene;
  test::TempDir dir;
  const std::string stub = dir / "HeadFile.hdf";
  test::WriteAll(stub, test::FakePlayerStub());
  const std::string out = dir / "rec.exe";
  std::wstring command = L"\"" + WideTextWin32::FromUtf8(QUORVANE_RECORD_EXE) +
                         L"\" --fps 10 --depth 16 --seconds 2 --stub \"" + WideTextWin32::FromUtf8(stub) + L"\" \"" +
                         WideTextWin32::FromUtf8(out) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  // The scene stays painted while the recorder runs.
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0 &&
         std::chrono::steady_clock::now() < until)
    Pump();
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  ASSERT_EQ(code, 0u);

  const RecordingReader reader = RecordingReader::Open(out, int64_t(test::FakePlayerStub().size()));
  EXPECT_TRUE(reader.Finished());
  EXPECT_GE(reader.Frames().size(), 5u);
  EXPECT_EQ(reader.BitsPerPixel(), 16);
  EXPECT_EQ(reader.Header().Width, GetSystemMetrics(SM_CXSCREEN));
  const RgbConverter converter(16, reader.ColourTable());
  const std::vector<uint32_t> picture = converter.Convert(reader.RebuildAt(reader.Frames().size() - 1));
  for (int32_t x = 0; x < SceneWidth; ++x) {
    const uint32_t rgb = SceneRgb(x);  // pure colours survive 16 bits as they are
    ASSERT_EQ(picture[size_t(50) * reader.Header().Width + x], rgb) << x;
  }
}

// A hidden top-level window of a process, by class (message-only windows are not listed).
HWND HiddenWindowOf(DWORD processId, const wchar_t* className) {
  for (HWND w = FindWindowExW(nullptr, nullptr, className, nullptr); w;
       w = FindWindowExW(nullptr, w, className, nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == processId) return w;
  }
  return nullptr;
}

int64_t SizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(WideTextWin32::FromUtf8(path).c_str(), GetFileExInfoStandard, &data)) return -1;
  return int64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// At sign-out the system asks every top-level window, then ends the process once WM_ENDSESSION
// has returned: by then the file is complete.
TEST(QuorvaneRecordWin32Test, TheEndOfTheSessionCompletesTheFileBeforeTheProcessIsEnded) {
  test::TempDir dir;
  const std::string stub = dir / "HeadFile.hdf";
  test::WriteAll(stub, test::FakePlayerStub());
  const std::string out = dir / "session.exe";
  test::ChildProcessWin32 recorder(L"\"" + WideTextWin32::FromUtf8(QUORVANE_RECORD_EXE) +
                                   L"\" --fps 10 --depth 8 --stub \"" + WideTextWin32::FromUtf8(stub) + L"\" \"" +
                                   WideTextWin32::FromUtf8(out) + L"\"");
  HWND session = nullptr;
  ASSERT_TRUE(test::PumpUntil([&] { return (session = HiddenWindowOf(recorder.Id(), L"QuorvaneRecordSession")); }, 60s))
      << "no top-level window to receive the end of the session";
  // A few frames past the header.
  const int64_t headerEnd = int64_t(test::FakePlayerStub().size()) + 4096;
  EXPECT_TRUE(test::PumpUntil([&] { return SizeOf(out) > headerEnd; }, 60s));
  DWORD_PTR answer = 0;
  ASSERT_TRUE(SendMessageTimeoutW(session, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 30000, &answer));
  EXPECT_EQ(answer, DWORD_PTR(TRUE)) << "the session may end";
  ASSERT_TRUE(SendMessageTimeoutW(session, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 30000, &answer));
  EXPECT_TRUE(recorder.Running() || recorder.ExitCode(0ms) == 0);
  // The system's end of the process, with no chance to finish anything.
  TerminateProcess(OpenProcess(PROCESS_TERMINATE, FALSE, recorder.Id()), 99);
  recorder.ExitCode(10s);

  const RecordingReader reader = RecordingReader::Open(out, int64_t(test::FakePlayerStub().size()));
  EXPECT_TRUE(reader.Finished());
  EXPECT_GE(reader.Frames().size(), 1u);
  EXPECT_EQ(reader.Header().FrameCount, int32_t(reader.Frames().size()));
}

// quorvane-record.exe with `arguments`, its output in a file; the test's windows stay painted
// while it runs.
class RecordRun {
 public:
  explicit RecordRun(const test::TempDir& dir, const std::wstring& arguments) {
    test::WriteAll(dir / "HeadFile.hdf", test::FakePlayerStub());
    outputPath_ = dir / "output.txt";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    output_ = CreateFileW(WideTextWin32::FromUtf8(outputPath_).c_str(), GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS, 0, nullptr);
    process_.emplace(L"\"" + WideTextWin32::FromUtf8(QUORVANE_RECORD_EXE) + L"\" --stub \"" +
                         WideTextWin32::FromUtf8(dir / "HeadFile.hdf") + L"\" " + arguments,
                     L"", output_);
  }
  ~RecordRun() {
    process_.reset();
    CloseHandle(output_);
  }
  const test::ChildProcessWin32& Process() const { return *process_; }
  // The exit code once it has ended (-1 if it has not after a minute).
  int Finish() {
    test::PumpUntil([&] { return !process_->Running(); }, 60s);
    return process_->ExitCode(0ms);
  }
  std::string Output() const {
    const std::vector<uint8_t> bytes = test::ReadAll(outputPath_);
    return std::string(bytes.begin(), bytes.end());
  }

 private:
  std::string outputPath_;
  HANDLE output_ = INVALID_HANDLE_VALUE;
  std::optional<test::ChildProcessWin32> process_;
};

std::wstring Quoted(const std::string& path) { return L"\"" + WideTextWin32::FromUtf8(path) + L"\""; }

// The last frame of a finished 32-bit recording shows the scene from its column `sceneX` on
// (its columns are the same colour top to bottom).
void ExpectTheScene(const std::string& path, int32_t sceneX, int32_t width, int32_t height) {
  const RecordingReader reader = RecordingReader::Open(path, int64_t(test::FakePlayerStub().size()));
  ASSERT_TRUE(reader.Finished());
  ASSERT_EQ(reader.Header().Width, width);
  ASSERT_EQ(reader.Header().Height, height);
  ASSERT_GE(reader.Frames().size(), 2u);
  const RgbConverter converter(32, reader.ColourTable());
  const std::vector<uint32_t> picture = converter.Convert(reader.RebuildAt(reader.Frames().size() - 1));
  for (int32_t y = 0; y < height; y += 3)
    for (int32_t x = 0; x < width; ++x)
      ASSERT_EQ(picture[size_t(y) * width + x], SceneRgb(sceneX + x)) << "at " << x << "," << y << " of the picture";
}

TEST(QuorvaneRecordWin32Test, ListsTheMonitorsOneALine) {
  test::TempDir dir;
  RecordRun run(dir, L"--list-monitors");
  ASSERT_EQ(run.Finish(), 0) << run.Output();
  EXPECT_EQ(run.Output(), "1 \\\\.\\DISPLAY1 " + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
                              std::to_string(GetSystemMetrics(SM_CYSCREEN)) +
                              "+0+0 primary\r\n");  // a console program's text mode
}

TEST(QuorvaneRecordWin32Test, RecordsTheGivenAreaAndRefusesOneOffTheScreenOrTooSmall) {
  Scene scene;
  test::TempDir dir;
  {
    RecordRun run(dir, L"--fps 10 --depth 32 --seconds 2 --area 24,16,120,48 " + Quoted(dir / "area.exe"));
    ASSERT_EQ(run.Finish(), 0) << run.Output();
  }
  ExpectTheScene(dir / "area.exe", 24, 120, 48);

  struct Refusal {
    const wchar_t* area;
    int code;
    const char* words;
  };
  const Refusal refusals[] = {
      {L"1000,700,100,100", 1, "does not lie on the screen"},
      {L"-20,0,100,100", 1, "does not lie on the screen"},
      {L"0,0,15,100", 2, "at least 16x16"},
  };
  for (const Refusal& r : refusals) {
    RecordRun run(dir, std::wstring(L"--area ") + r.area + L" " + Quoted(dir / "refused.exe"));
    EXPECT_EQ(run.Finish(), r.code) << WideTextWin32::ToUtf8(r.area);
    EXPECT_NE(run.Output().find(r.words), std::string::npos) << run.Output();
  }
}

// The recording follows the window's frame when it moves and ends, complete, when it closes.
TEST(QuorvaneRecordWin32Test, FollowsTheWindowAndEndsTheRecordingWhenItCloses) {
  Scene scene({300, 200});
  test::TempDir dir;
  const std::string out = dir / "window.exe";
  RecordRun run(dir, L"--fps 10 --depth 32 --window " + std::to_wstring(reinterpret_cast<uintptr_t>(scene.Handle())) +
                         L" " + Quoted(out));
  // Recording: the stub is copied and the first frames follow it.
  ASSERT_TRUE(test::PumpUntil([&] { return SizeOf(out) > int64_t(test::FakePlayerStub().size()); }, 60s))
      << run.Output();
  test::PumpFor(500ms);
  SetWindowPos(scene.Handle(), nullptr, 340, 260, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  test::PumpFor(2s);  // the scan goes over every row again at the new place
  EXPECT_TRUE(run.Process().Running()) << run.Output();
  scene.Close();
  ASSERT_EQ(run.Finish(), 0) << run.Output();
  EXPECT_NE(run.Output().find("has closed; the recording is complete"), std::string::npos) << run.Output();
  ExpectTheScene(out, 0, SceneWidth, SceneHeight);
}

// Waits until the overlay has the keyboard and lies under the pointer's start, which a busy
// machine may take longer for than any fixed pause; the input sent then reaches it.
void OverlayTakesInput(HWND overlay) {
  test::PumpUntil([&] { return GetForegroundWindow() == overlay && WindowFromPoint(POINT{40, 30}) == overlay; });
}

// --select: a drag draws the area on the overlay, an arrow nudges it, Enter starts the recording;
// Esc starts none.
TEST(QuorvaneRecordWin32Test, TheOverlayChoosesTheAreaWithTheMouseAndTheKeysOrCancelsTheStart) {
  Scene scene;
  test::TempDir dir;
  const std::string out = dir / "select.exe";
  RecordRun run(dir, L"--fps 10 --depth 32 --seconds 2 --select " + Quoted(out));
  const HWND overlay = run.Process().WaitForWindow(L"QuorvaneAreaOverlay");
  ASSERT_NE(overlay, nullptr) << run.Output();
  OverlayTakesInput(overlay);
  SetCursorPos(40, 30);
  test::SendMouse(MOUSEEVENTF_LEFTDOWN);
  for (POINT p : {POINT{80, 50}, POINT{140, 90}}) {
    test::PumpFor(50ms);
    SetCursorPos(p.x, p.y);
  }
  test::PumpFor(50ms);
  test::SendMouse(MOUSEEVENTF_LEFTUP);
  test::PumpFor(100ms);
  test::PressCombination({VK_RIGHT});
  test::PressCombination({VK_RETURN});
  ASSERT_EQ(run.Finish(), 0) << run.Output();
  ExpectTheScene(out, 41, 100, 60);

  // Esc: nothing is recorded.
  const std::string cancelled = dir / "cancelled.exe";
  RecordRun again(dir, L"--select " + Quoted(cancelled));
  const HWND overlayAgain = again.Process().WaitForWindow(L"QuorvaneAreaOverlay");
  ASSERT_NE(overlayAgain, nullptr) << again.Output();
  OverlayTakesInput(overlayAgain);
  test::PressCombination({VK_ESCAPE});
  EXPECT_EQ(again.Finish(), 1);
  EXPECT_NE(again.Output().find("no area was chosen; nothing was recorded"), std::string::npos) << again.Output();
  EXPECT_EQ(SizeOf(cancelled), -1);
}

}  // namespace
}  // namespace quorvane
