// quorvane-record end to end: a real X server, a scene program drawing known pictures, real input
// from xdotool, and the recording read back with the core's reader.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) break it

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capture/FixedPalette.h"
#include "format/RecordingReader.h"
#include "platform/x11/ReferenceCaptureX11.h"
#include "platform/x11/ScenePattern.h"
#include "support/ImageCrop.h"
#include "support/QuorvaneRecordFixture.h"
#include "util/Rect.h"
#include "util/RowStride.h"

namespace quorvane {
namespace {

using namespace std::chrono;
using test::ChildProcess;
using test::CropOf;

// Tests that need a known picture start this program as a child and drive it through its pipes,
// one command per line. They wait for the answering line before relying on the screen, since the
// command alone says nothing about when the drawing is done. The recorder runs beside it as a
// second child, is timed by its frame count and stopped by a signal or by its own end, and its
// file is opened only after it has exited.
const std::string scenePath = QUORVANE_SCENE_PATH;

// A fatal assertion returns from the function it stands in, so a failing command marks the test as
// failed but does not end the calling test. The command text is printed with the failure.
void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

using RecordFixture = test::QuorvaneRecordFixture;

// Where the two pictures first differ, for the failure message.
std::string FirstDifference(const std::vector<uint8_t>& expected, const FrameCanvas& canvas) {
  // This check must come first: the three-iterator std::mismatch below reads as many bytes from
  // the canvas as `expected` holds, and would run past the end of a shorter one.
  if (expected.size() != canvas.Pixels().size()) return "sizes differ";
  const auto m = std::mismatch(expected.begin(), expected.end(), canvas.Pixels().begin());
  if (m.first == expected.end()) return "none";
  const auto at = m.first - expected.begin();
  // The flat offset is split by the row length in bytes, padding included. With a stride of 1280,
  // offset 2565 gives row 2, byte 5. Rows count in the order they are stored.
  return "row " + std::to_string(at / canvas.Stride()) + ", byte " + std::to_string(at % canvas.Stride());
}

// Recordings of the scene's whole screen changing while they run.
class SceneChangeFixture : public RecordFixture {
 protected:
  // Records with `options` while `scene` changes the screen from the gradient to the primary
  // pattern, and stops with SIGINT once every row has been compared on the still screen (within
  // 17 ticks). The scene stays, and the root keeps its picture for the reference capture.
  void RecordTheChange(ChildProcess& scene, const std::vector<std::string>& options) {
    // The gradient has to be on the screen before the recorder starts, because the image test
    // expects frame 0 to differ from the final picture.
    scene.Write("gradient\n");
    ASSERT_EQ(scene.ReadLine(patience), "done");
    ChildProcess recorder(Command(options));
    // Passing the recorder along ties the wait to that process. Three frames of the old picture
    // are written before the change, so the change falls inside the recording and not into its
    // first image.
    ASSERT_TRUE(WaitForFrames(3, &recorder));
    scene.Write("primary\n");  // the whole screen changes while recording
    ASSERT_EQ(scene.ReadLine(patience), "done");
    // Frames() is read after the scene has answered, so the 17 ticks are counted from a finished
    // picture; 3 more are margin. With 5 frames at that moment, the wait is for 25. Counting from
    // before the answer could stop the recording with rows still uncompared.
    ASSERT_TRUE(WaitForFrames(Frames() + 17 + 3, &recorder));
    recorder.Signal(SIGINT);
    ASSERT_EQ(ExitCode(recorder.Wait(patience)), 0);
  }
};

// --- the last image ------------------------------------------------------------------------

class QuorvaneRecordImage : public SceneChangeFixture, public ::testing::WithParamInterface<int> {};

// One run per colour depth. The test's own X connection supplies the screen size and the reference
// picture, independently of what the recorder captured.
TEST_P(QuorvaneRecordImage, TheLastImageEqualsTheScreenOnceItHasBeenStill) {
  const int bits = GetParam();
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  ChildProcess scene({scenePath});
  // The assertions inside RecordTheChange only leave that helper. This wrapper turns such a
  // failure into the end of the test, which would otherwise go on to open an incomplete recording.
  ASSERT_NO_FATAL_FAILURE(RecordTheChange(scene, {"--fps", "20", "--depth", std::to_string(bits)}));

  RecordingReader reader = RecordingReader::Open(output_, StubLength);
  ASSERT_TRUE(reader.Finished());
  EXPECT_FALSE(reader.Truncated());
  ASSERT_EQ(reader.BitsPerPixel(), bits);
  EXPECT_EQ(reader.Header().Width, DisplayWidth(dpy, 0));
  EXPECT_EQ(reader.Header().Height, DisplayHeight(dpy, 0));
  EXPECT_EQ(static_cast<size_t>(reader.Header().FrameCount), reader.Frames().size());
  if (bits <= 8) {
    // A palette has 2^bits entries of 4 bytes, so 4 << bits is its size: 1024 bytes at 8 bits, 64
    // at 4. At 16 and 32 bits this comparison is skipped.
    std::vector<uint8_t> table(4u << bits);
    FixedPalette::ForDepth(bits).FillColourTable(table.data());
    // The colour table follows the 40-byte bitmap info header, hence the offset.
    EXPECT_TRUE(std::equal(table.begin(), table.end(), reader.DibHeader().begin() + 40));
  }

  const FrameCanvas last = reader.RebuildAt(reader.Frames().size() - 1);
  // The reference is taken after the recorder has exited but before the scene is told to quit, so
  // it shows the same still picture that the last frames saw.
  const std::vector<uint8_t> expected = test::ReferenceCaptureX11::Capture(dpy, bits);
  ASSERT_EQ(last.Pixels().size(), expected.size());
  EXPECT_TRUE(last.Pixels() == expected) << "first difference: " << FirstDifference(expected, last);
  // The first frame, taken before the change, holds the gradient, not the final picture.
  EXPECT_NE(reader.RebuildAt(0).Pixels(), expected);
  scene.Write("quit\n");
  XCloseDisplay(dpy);
}

// The generator names the runs by depth, such as "32bits", instead of by index, so a failure shows
// at once which depth it concerns.
INSTANTIATE_TEST_SUITE_P(Depths, QuorvaneRecordImage, ::testing::Values(32, 16, 8, 4),
                         [](const auto& info) { return std::to_string(info.param) + "bits"; });

// --- clicks and the pointer ----------------------------------------------------------------

class QuorvaneRecordClicks : public RecordFixture {};

TEST_F(QuorvaneRecordClicks, PressesLandInTheirFrameAndThePointerIsRecorded) {
  // The pointer is parked before the recorder starts, so that frame 0 has a known position to
  // check.
  Shell("xdotool mousemove 5 5");
  // One frame a second leaves a wide interval for a separate xdotool process to start and deliver
  // both presses before the next tick.
  ChildProcess recorder(Command({"--fps", "1", "--depth", "4"}));
  ASSERT_TRUE(WaitForFrames(2, &recorder));
  // Right after a tick, so that both presses fall into one frame interval.
  const size_t beforeClicks = Frames();
  Shell("xdotool mousemove 100 200 click 1 click 3");
  ASSERT_TRUE(WaitForFrames(beforeClicks + 2, &recorder));
  const size_t beforeMoves = Frames();
  // Only the end point matters: the last frame must show 310,50, and 300,40 is a stop on the way.
  // Waiting for two more frames lets a tick pass after the move.
  Shell("xdotool mousemove 300 40 mousemove 310 50");
  ASSERT_TRUE(WaitForFrames(beforeMoves + 2, &recorder));
  recorder.Signal(SIGTERM);
  ASSERT_EQ(ExitCode(recorder.Wait(patience)), 0);

  RecordingReader reader = RecordingReader::Open(output_, StubLength);
  const auto& frames = reader.Frames();
  // This guards the indexing below and confirms that the frames counted while recording are also
  // in the finished file.
  ASSERT_GE(frames.size(), beforeMoves + 2);
  std::vector<size_t> marked;
  for (size_t i = 0; i < frames.size(); ++i)
    if (frames[i].ClickCode != 0) marked.push_back(i);
  ASSERT_EQ(marked.size(), 1u) << "left then right within one interval mark one frame";
  // The codes are 1 for the left button and 2 for the right. With both in one interval the later
  // press wins, so left then right leaves 2.
  EXPECT_EQ(frames[marked[0]].ClickCode, 2);
  // A count taken before the presses is also the index of the next frame: with 2 frames written,
  // they are 0 and 1, and the mark belongs on 2.
  EXPECT_EQ(marked[0], beforeClicks);  // the first frame written after the presses
  EXPECT_EQ(frames[marked[0]].CursorX, 100);
  EXPECT_EQ(frames[marked[0]].CursorY, 200);
  EXPECT_EQ(frames[0].CursorX, 5);
  EXPECT_EQ(frames[0].CursorY, 5);
  EXPECT_EQ(frames.back().CursorX, 310);
  EXPECT_EQ(frames.back().CursorY, 50);
}

TEST_F(QuorvaneRecordClicks, WithoutClicksNoPressIsMarked) {
  ChildProcess recorder(Command({"--fps", "10", "--no-clicks"}));
  ASSERT_TRUE(WaitForFrames(2, &recorder));
  Shell("xdotool click 1 click 3");
  // Three further frames make sure that the interval holding the presses has been written before
  // the file is searched for marks.
  ASSERT_TRUE(WaitForFrames(Frames() + 3, &recorder));
  recorder.Signal(SIGINT);
  ASSERT_EQ(ExitCode(recorder.Wait(patience)), 0);
  const RecordingReader reader = RecordingReader::Open(output_, StubLength);
  for (const RecordingFrame& f : reader.Frames()) EXPECT_EQ(f.ClickCode, 0);
}

// --- sound ---------------------------------------------------------------------------------

class QuorvaneRecordSound : public RecordFixture {};

TEST_F(QuorvaneRecordSound, TheMicrophoneFillsTheFramesAtItsRate) {
  // Without a sound server the test is skipped, not failed, so the other tests here can still run
  // under a plain X server.
  if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs a PulseAudio server (tests/support/run-with-pulse.sh)";
  ChildProcess recorder(Command({"--fps", "10", "--sound", "--seconds", "3"}));
  ASSERT_EQ(ExitCode(recorder.Wait(patience)), 0);
  RecordingReader reader = RecordingReader::Open(output_, StubLength);
  ASSERT_TRUE(reader.Finished());
  EXPECT_EQ(reader.Header().HasSound, 1);
  // GSM 6.10 at 8000 Hz: 1625 bytes a second, in whole 65-byte blocks. The first buffer takes a
  // while to fill, and the last one may not be delivered before the stop.
  const double expected = 1625.0 * reader.Header().DurationMs / 1000.0;
  EXPECT_EQ(reader.TotalAudioBytes() % 65, 0);
  // The bounds are loose because of the delays at both ends. For a duration of 3000 ms, 4875 bytes
  // are expected and the limits are 2437.5 and 5850, which in whole blocks means 38 to 89.
  EXPECT_GT(reader.TotalAudioBytes(), expected * 0.5);
  EXPECT_LT(reader.TotalAudioBytes(), expected * 1.2);
}

// --- control: pause, stop, options, failures ------------------------------------------------

class QuorvaneRecordControl : public RecordFixture {};

// Relies on two signals: SIGUSR1 pauses and SIGUSR2 resumes.
TEST_F(QuorvaneRecordControl, PauseHoldsFramesBackAndAPressDuringItMarksTheFirstFrameAfter) {
  ChildProcess recorder(Command({"--fps", "10", "--depth", "16"}));
  ASSERT_TRUE(WaitForFrames(3, &recorder));
  recorder.Signal(SIGUSR1);
  // Paused once the count stands still for 5 intervals (a tick under way may still land).
  size_t paused = Frames();
  // `still` is the time of the last change and `end` the overall deadline. The loop leaves once
  // 500 ms have passed without a new frame, so a frame landing at 300 ms moves the earliest exit
  // to 800 ms.
  for (auto still = steady_clock::now(), end = still + patience; steady_clock::now() - still < milliseconds(500);) {
    ASSERT_LT(steady_clock::now(), end) << "the recording did not pause";
    std::this_thread::sleep_for(milliseconds(20));
    // Both values must move together: the new count becomes the one to hold, and the quiet period
    // starts again.
    if (const size_t now = Frames(); now != paused) paused = now, still = steady_clock::now();
  }
  Shell("xdotool click 1");
  // At 10 frames a second this is time for about 15 frames, so a recorder that was not really
  // paused would show in the count.
  std::this_thread::sleep_for(milliseconds(1500));
  EXPECT_EQ(Frames(), paused);
  recorder.Signal(SIGUSR2);
  // Two frames are needed because the checks below read index `paused`, the first one after
  // resuming, and the one behind it, which must not carry the press a second time.
  ASSERT_TRUE(WaitForFrames(paused + 2, &recorder));
  recorder.Signal(SIGINT);
  ASSERT_EQ(ExitCode(recorder.Wait(patience)), 0);

  RecordingReader reader = RecordingReader::Open(output_, StubLength);
  ASSERT_TRUE(reader.Finished());
  EXPECT_EQ(reader.Frames()[paused].ClickCode, 1);
  EXPECT_EQ(reader.Frames()[paused + 1].ClickCode, 0);
}

// Each way of being told to stop completes the file: an interrupt, a kill, a closed terminal.
TEST_F(QuorvaneRecordControl, EachStopSignalCompletesTheFile) {
  // The three signals share one output path. The file is removed at the start of each round, so
  // that what is read back can only come from the signal under test.
  for (const int signo : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signo));
    std::filesystem::remove(output_);
    ChildProcess recorder(Command({"--fps", "20", "--depth", "8"}));
    ASSERT_TRUE(WaitForFrames(2, &recorder));
    recorder.Signal(signo);
    ASSERT_EQ(ExitCode(recorder.Wait(patience)), 0);
    RecordingReader reader = RecordingReader::Open(output_, StubLength);
    EXPECT_TRUE(reader.Finished());
    EXPECT_FALSE(reader.Truncated());
    EXPECT_EQ(static_cast<size_t>(reader.Header().FrameCount), reader.Frames().size());
  }
}

TEST_F(QuorvaneRecordControl, SecondsEndTheRecordingWithACompleteFile) {
  ChildProcess recorder(Command({"--fps", "20", "--seconds", "1.5", "--depth", "32", "--no-layered"}));
  ASSERT_EQ(ExitCode(recorder.Wait(patience)), 0);
  RecordingReader reader = RecordingReader::Open(output_, StubLength);
  ASSERT_TRUE(reader.Finished());
  // The length asked for is a lower limit; up to a second more is allowed, so 1500 to 2499 ms
  // pass.
  EXPECT_GE(reader.Header().DurationMs, 1500);
  EXPECT_LT(reader.Header().DurationMs, 1500 + 1000);
  EXPECT_EQ(static_cast<size_t>(reader.Header().FrameCount), reader.Frames().size());
  EXPECT_GT(reader.Frames().size(), 0u);
  EXPECT_EQ(reader.Header().HasSound, 0);
  // The stub heads the file unchanged.
  const std::vector<uint8_t> file = test::ReadAll(output_), stub = test::ReadAll(stub_);
  EXPECT_TRUE(std::equal(stub.begin(), stub.end(), file.begin()));
}

TEST_F(QuorvaneRecordControl, TheDefaultStubIsHeadFileInTheCurrentDirectory) {
  const std::vector<uint8_t> stub = test::ReadAll(stub_);
  // A copy of the program in a folder of its own, since the build's stub lies beside the original.
  std::filesystem::create_directory(dir_ / "programs");
  const std::string program = dir_ / "programs/quorvane-record";
  std::filesystem::copy_file(recordPath, program);
  {
    // Without HeadFile.hdf in the working directory: a clear error, and no file.
    ChildProcess recorder({program, "--seconds", "1", output_}, dir_.Path().string());
    EXPECT_EQ(ExitCode(recorder.Wait(patience)), 1);
    EXPECT_FALSE(std::filesystem::exists(output_));
  }
  test::WriteAll(dir_ / "HeadFile.hdf", stub);
  // The output name is relative this time and so resolves in the working directory. The reader
  // below opens output_, which therefore has to name that same file.
  ChildProcess recorder({program, "--seconds", "1", "out.exe"}, dir_.Path().string());
  ASSERT_EQ(ExitCode(recorder.Wait(patience)), 0);
  RecordingReader reader = RecordingReader::Open(output_, StubLength);
  EXPECT_EQ(reader.BitsPerPixel(), 8);  // the default depth
  EXPECT_TRUE(reader.Finished());
}

TEST_F(QuorvaneRecordControl, BadOptionsGetTheUsageAndExitCodeTwo) {
  // Each case breaks the command line in one way: values out of range or not numbers, an unknown
  // option, two output names or none, a value given to a plain switch, a missing value, an area
  // together with a monitor. Exit code 2 sets these apart from failures of a well-formed command,
  // which give 1.
  const std::vector<std::vector<std::string>> cases = {
      {"--fps", "0", "o.exe"},
      {"--fps", "21", "o.exe"},
      {"--fps", "six", "o.exe"},
      {"--depth", "24", "o.exe"},
      {"--seconds", "0", "o.exe"},
      {"--seconds", "x", "o.exe"},
      {"--bogus", "o.exe"},
      {"a.exe", "b.exe"},
      {},
      {"--no-clicks=1", "o.exe"},
      {"o.exe", "--fps"},
      {"--area", "0,0,8,8", "o.exe"},
      {"--window", "zz", "o.exe"},
      {"--area", "0,0,20,20", "--monitor", "1", "o.exe"},
  };
  for (const auto& args : cases) {
    std::vector<std::string> argv{recordPath};
    argv.insert(argv.end(), args.begin(), args.end());
    // Running in the test's own directory makes a relative o.exe land there, so the single check
    // after the loop covers the cases that name it.
    ChildProcess recorder(argv, dir_.Path().string());
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    EXPECT_EQ(ExitCode(recorder.Wait(patience)), 2) << joined;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "o.exe"));
}

TEST_F(QuorvaneRecordControl, ALostDisplayStopsTheRecordingWithTheFileComplete) {
  // A server of its own, so that this test can take it away.
  ChildProcess server({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "320x240x24", "-nolisten", "tcp"});
  // With -displayfd 1 the server picks a free display number itself and prints it on its standard
  // output once it is ready. Reading that line both learns the number and waits for the start.
  const auto display = server.ReadLine(patience);
  ASSERT_TRUE(display) << "Xvfb did not start";
  // The setting goes through env so that it applies to the recorder alone; the test process keeps
  // its own DISPLAY. A printed 7 becomes DISPLAY=:7.
  std::vector<std::string> argv{"/usr/bin/env", "DISPLAY=:" + *display};
  for (const std::string& a : Command({"--fps", "20", "--depth", "32"})) argv.push_back(a);
  ChildProcess recorder(argv);
  ASSERT_TRUE(WaitForFrames(3, &recorder));
  // SIGKILL cannot be caught, so the server has no chance to shut down in order and the recorder
  // simply loses its connection. It must report failure with 1 and still finish the file.
  server.Signal(SIGKILL);
  EXPECT_EQ(ExitCode(recorder.Wait(patience)), 1);

  RecordingReader reader = RecordingReader::Open(output_, StubLength);
  EXPECT_TRUE(reader.Finished());
  EXPECT_FALSE(reader.Truncated());
  EXPECT_EQ(static_cast<size_t>(reader.Header().FrameCount), reader.Frames().size());
  EXPECT_GE(reader.Frames().size(), 3u);
}

TEST_F(QuorvaneRecordControl, AFailedWriteStopsTheRecordingWithTheFileComplete) {
  ChildProcess scene({scenePath});
  // A plain black screen keeps the frames small, so that several are complete before the limit is
  // reached. The test needs those to have something to read back.
  scene.Write("fill 000000\n");
  ASSERT_EQ(scene.ReadLine(patience), "done");
  // Files may grow to 100000 bytes only, as on a full disk: the still black frames fit, the
  // picture drawn next does not.
  std::vector<std::string> argv{"/usr/bin/prlimit", "--fsize=100000", "--"};
  for (const std::string& a : Command({"--fps", "20", "--depth", "32"})) argv.push_back(a);
  ChildProcess recorder(argv);
  ASSERT_TRUE(WaitForFrames(3, &recorder));
  // The picture may change only after three frames are on disk. From here the recorder has to stop
  // by itself, as no signal is sent.
  scene.Write("gradient\n");
  ASSERT_EQ(scene.ReadLine(patience), "done");
  EXPECT_EQ(ExitCode(recorder.Wait(patience)), 1);

  RecordingReader reader = RecordingReader::Open(output_, StubLength);
  EXPECT_TRUE(reader.Finished());
  EXPECT_FALSE(reader.Truncated());
  EXPECT_EQ(static_cast<size_t>(reader.Header().FrameCount), reader.Frames().size());
  EXPECT_GE(reader.Frames().size(), 3u);
  scene.Write("quit\n");
}

// --- an area, a window, a monitor -----------------------------------------------------------

// The scene's window as a 32-bit picture of w x h pixels.
std::vector<uint8_t> WindowPicture(int w, int h) {
  std::vector<uint8_t> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t rgb = test::WindowPattern(x, y);
      // Bytes are stored blue, green, red and an unused zero: 0x112233 becomes 33 22 11 00. Four
      // bytes per pixel need no row padding, so rows follow each other directly, starting with y =
      // 0.
      out.insert(out.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0});
    }
  return out;
}

// The class serves both TEST_P and TEST_F cases. GetParam() is valid only in the former, so the
// TEST_F cases set their depth themselves or leave it out.
class QuorvaneRecordArea : public SceneChangeFixture, public ::testing::WithParamInterface<int> {
 protected:
  // quorvane-record with its messages on the same pipe as its output.
  std::vector<std::string> WithMessages(std::vector<std::string> command) {
    // The shell takes the program as $0 and its options as "$@", which keeps arguments with spaces
    // whole. exec replaces the shell, so signals and the exit code belong to the recorder itself.
    command.insert(command.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"});
    return command;
  }
};

TEST_P(QuorvaneRecordArea, AnAreaOfOddSizeRebuildsToTheScreensCrop) {
  const int bits = GetParam();
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  ChildProcess scene({scenePath});
  // Odd offsets and sizes make the area start and end off any even boundary. This must agree with
  // the --area text below, which is written out separately.
  const Rect area{101, 53, 333, 201};
  ASSERT_NO_FATAL_FAILURE(
      RecordTheChange(scene, {"--fps", "20", "--depth", std::to_string(bits), "--area", "101,53,333,201"}));

  RecordingReader reader = RecordingReader::Open(output_, StubLength);
  ASSERT_TRUE(reader.Finished());
  EXPECT_EQ(reader.Header().Width, area.Width);
  EXPECT_EQ(reader.Header().Height, area.Height);
  // The rows are those of the area, not of the screen. At 8 bits a row has 333 bytes of pixels and
  // needs padding to a multiple of four; at 32 bits its 1332 bytes need none.
  EXPECT_EQ(reader.Header().Stride, RowStride(area.Width * bits));
  const std::vector<uint8_t> expected =
      CropOf(test::ReferenceCaptureX11::Capture(dpy, bits), DisplayWidth(dpy, 0), area, bits);
  const FrameCanvas last = reader.RebuildAt(reader.Frames().size() - 1);
  EXPECT_TRUE(last.Pixels() == expected) << "first difference: " << FirstDifference(expected, last);
  scene.Write("quit\n");
  XCloseDisplay(dpy);
}

INSTANTIATE_TEST_SUITE_P(Depths, QuorvaneRecordArea, ::testing::Values(32, 8),
                         [](const auto& info) { return std::to_string(info.param) + "bits"; });

TEST_F(QuorvaneRecordArea, AClickInsideTheAreaIsMarkedWhereItIsInTheArea) {
  Shell("xdotool mousemove 5 5");
  ChildProcess recorder(Command({"--fps", "2", "--depth", "8", "--area", "100,200,300,200"}));
  ASSERT_TRUE(WaitForFrames(2, &recorder));
  const size_t beforeClick = Frames();
  Shell("xdotool mousemove 150 260 click 1");
  ASSERT_TRUE(WaitForFrames(beforeClick + 2, &recorder));
  recorder.Signal(SIGINT);
  ASSERT_EQ(ExitCode(recorder.Wait(patience)), 0);

  const RecordingReader reader = RecordingReader::Open(output_, StubLength);
  const auto& frames = reader.Frames();
  // Positions are relative to the area's corner: 5 - 100 = -95 and 5 - 200 = -195. They are
  // neither clamped to the edge nor left out.
  EXPECT_EQ(frames[0].CursorX, -95);  // outside the area, stored as it falls
  EXPECT_EQ(frames[0].CursorY, -195);
  // The search below starts at begin() + beforeClick, which must lie inside the list.
  ASSERT_GT(frames.size(), beforeClick);
  // Which frame takes the click depends on when xdotool's events come; where it is does not.
  const auto marked =
      std::find_if(frames.begin() + beforeClick, frames.end(), [](const auto& f) { return f.ClickCode != 0; });
  ASSERT_NE(marked, frames.end()) << "no frame marks the click";
  EXPECT_EQ(marked->ClickCode, 1);
  // The click at 150,260 on the screen, less the corner 100,200, is 50,60.
  EXPECT_EQ(marked->CursorX, 50);
  EXPECT_EQ(marked->CursorY, 60);
}

TEST_F(QuorvaneRecordArea, AWindowIsFollowedAsItMovesAndItsClosingCompletesTheFile) {
  ChildProcess scene({scenePath});
  scene.Write("gradient\n");
  ASSERT_EQ(scene.ReadLine(patience), "done");
  // The numbers are the position 200,150 and the size 160 x 120. This command is answered with the
  // new window's id, which is handed unchanged to the recorder and xdotool.
  scene.Write("window 200 150 160 120\n");
  const std::optional<std::string> id = scene.ReadLine(patience);
  ASSERT_TRUE(id && !id->empty());

  ChildProcess recorder(WithMessages(Command({"--fps", "20", "--depth", "32", "--window", *id})));
  // Frame 17 is compared below as the state before the move, so it must be written before the
  // window moves; 20 frames leave a margin.
  ASSERT_TRUE(WaitForFrames(20, &recorder));
  Shell("xdotool windowmove " + *id + " 611 402");
  const size_t moved = Frames();
  ASSERT_TRUE(WaitForFrames(moved + 17 + 3, &recorder));
  // The count is taken before the window closes, so frame beforeClose - 1 surely shows it open.
  // Later frames may fall around the closing, which is why the last one is not compared.
  const size_t beforeClose = Frames();
  scene.Write("close\n");
  ASSERT_EQ(scene.ReadLine(patience), "done");
  // The recording ends by itself.
  EXPECT_EQ(ExitCode(recorder.Wait(patience)), 0);
  // The messages stay in the pipe after the program has exited and can be read now. Lines are
  // joined without breaks, which does not matter for the search.
  std::string messages;
  while (const std::optional<std::string> line = recorder.ReadLine(std::chrono::milliseconds(500))) messages += *line;
  EXPECT_NE(messages.find("has closed; the recording is complete"), std::string::npos) << messages;

  RecordingReader reader = RecordingReader::Open(output_, StubLength);
  ASSERT_TRUE(reader.Finished());
  EXPECT_FALSE(reader.Truncated());
  EXPECT_EQ(static_cast<size_t>(reader.Header().FrameCount), reader.Frames().size());
  ASSERT_GE(reader.Frames().size(), beforeClose);
  EXPECT_EQ(reader.Header().Width, 160);
  EXPECT_EQ(reader.Header().Height, 120);
  // Before and after the move, the window's content at the same place in the picture.
  const std::vector<uint8_t> window = WindowPicture(160, 120);
  const FrameCanvas before = reader.RebuildAt(17);
  EXPECT_TRUE(before.Pixels() == window) << "before the move: " << FirstDifference(window, before);
  const FrameCanvas after = reader.RebuildAt(beforeClose - 1);
  EXPECT_TRUE(after.Pixels() == window) << "after the move: " << FirstDifference(window, after);
  scene.Write("quit\n");
}

TEST_F(QuorvaneRecordArea, AWindowThatIsNotThereIsRefused) {
  ChildProcess recorder(WithMessages(Command({"--window", "0x7ffffff0"})));
  EXPECT_EQ(ExitCode(recorder.Wait(patience)), 1);
  EXPECT_EQ(recorder.ReadLine(patience), "quorvane-record: there is no window 0x7ffffff0 to record");
  EXPECT_FALSE(std::filesystem::exists(output_));
}

// Two monitors made with `xrandr --setmonitor` over the two halves of the screen (an X.Org
// server keeps them: tests/support/run-with-xorg-dummy.sh).
class QuorvaneRecordMonitors : public RecordFixture {
 protected:
  // The output is read to its end before the exit code is asked for. The check is an EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  std::vector<std::string> ListMonitors() {
    ChildProcess list({recordPath, "--list-monitors"});
    std::vector<std::string> lines;
    while (const std::optional<std::string> line = list.ReadLine(patience)) lines.push_back(*line);
    EXPECT_EQ(ExitCode(list.Wait(patience)), 0);
    return lines;
  }
};

TEST_F(QuorvaneRecordMonitors, BothHalvesAreListedAndOneOfThemIsRecordedAlone) {
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  const int w = DisplayWidth(dpy, 0), h = DisplayHeight(dpy, 0), half = w / 2;
  // xrandr takes pixels/millimetres for each side. A screen of 1024 x 768 gives "512/100x768/100",
  // where 100 is only a nominal physical size; "none" ties the monitor to no output.
  const std::string size = std::to_string(half) + "/100x" + std::to_string(h) + "/100";
  Shell("xrandr --setmonitor LEFT " + size + "+0+0 none");
  Shell("xrandr --setmonitor RIGHT " + size + "+" + std::to_string(half) + "+0 none");
  const std::vector<std::string> lines = ListMonitors();
  const std::string geometry = std::to_string(half) + "x" + std::to_string(h);
  // Whole lines are compared, so number, name, size and position must all match.
  const auto listed = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  if (!listed("2 LEFT " + geometry + "+0+0")) GTEST_SKIP() << "this X server forgets monitors made with xrandr";
  EXPECT_TRUE(listed("3 RIGHT " + geometry + "+" + std::to_string(half) + "+0")) << lines.size() << " lines";
  ASSERT_EQ(lines.size(), 3u);  // the output's own monitor first
  EXPECT_EQ(lines[0].substr(0, 2), "1 ");

  ChildProcess scene({scenePath});
  scene.Write("primary\n");
  ASSERT_EQ(scene.ReadLine(patience), "done");
  ChildProcess recorder(Command({"--fps", "20", "--depth", "32", "--monitor", "RIGHT"}));
  ASSERT_TRUE(WaitForFrames(17 + 3, &recorder));
  recorder.Signal(SIGINT);
  ASSERT_EQ(ExitCode(recorder.Wait(patience)), 0);

  RecordingReader reader = RecordingReader::Open(output_, StubLength);
  ASSERT_TRUE(reader.Finished());
  EXPECT_EQ(reader.Header().Width, half);
  EXPECT_EQ(reader.Header().Height, h);
  // The right half starts at x = half. The full screen width goes in as well, since the crop has
  // to step through rows of the uncropped picture.
  const std::vector<uint8_t> expected =
      CropOf(test::ReferenceCaptureX11::Capture(dpy, 32), w, Rect{half, 0, half, h}, 32);
  const FrameCanvas last = reader.RebuildAt(reader.Frames().size() - 1);
  EXPECT_TRUE(last.Pixels() == expected) << "first difference: " << FirstDifference(expected, last);

  // By number, and one that is not there.
  std::filesystem::remove(output_);
  // Number 2 is LEFT in the list above. Its width of half the screen shows that a single monitor
  // was recorded and not the whole.
  ChildProcess second(Command({"--monitor", "2", "--seconds", "0.3"}));
  ASSERT_EQ(ExitCode(second.Wait(patience)), 0);
  EXPECT_EQ(RecordingReader::Open(output_, StubLength).Header().Width, half);
  ChildProcess missing(Command({"--monitor", "HDMI-A-1"}));
  EXPECT_EQ(ExitCode(missing.Wait(patience)), 1);
  scene.Write("quit\n");
  XCloseDisplay(dpy);
}

}  // namespace
}  // namespace quorvane
