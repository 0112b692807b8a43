// quorvane-record on a headless sway session through the screen cast portal and PipeWire (run
// by tests/support/run-with-sway.sh): the frames equal what sway shows, a still screen adds empty
// packets, and a lost stream completes the file.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "app/IniFile.h"
#include "app/OptionsFile.h"
#include "capture/PixelRowConverter.h"
#include "capture/PointerTracker.h"
#include "util/RowStride.h"

#include "support/QuorvaneRecordFixture.h"

namespace quorvane::test {
namespace {

using namespace std::chrono_literals;

void SwayBackground(const std::string& colour) {
  const std::string command = "swaymsg -q output HEADLESS-1 bg '" + colour + "' solid_color";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class QuorvaneRecordPortal : public QuorvaneRecordFixture {
 protected:
  // quorvane-record with its messages on the pipe the test reads.
  std::vector<std::string> PortalCommand(std::vector<std::string> options) {
    std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"};
    for (std::string& a : Command(std::move(options))) argv.push_back(std::move(a));
    return argv;
  }
  // Everything it said, once it has ended.
  static std::string Said(ChildProcess& child) {
    std::string all;
    while (auto line = child.ReadLine(1s)) all += *line + "\n";
    return all;
  }
};

TEST_F(QuorvaneRecordPortal, FramesEqualTheScreenAndAStillScreenAddsEmptyPackets) {
  ChildProcess recorder(PortalCommand({"--backend", "portal", "--depth", "32", "--fps", "10"}));
  ASSERT_TRUE(WaitForFrames(8, &recorder)) << "no frames through the portal";
  SwayBackground("#cc3300");
  const size_t changedAfter = Frames();
  ASSERT_TRUE(WaitForFrames(changedAfter + 8, &recorder));
  recorder.Signal(SIGTERM);
  ASSERT_EQ(ExitCode(recorder.Wait(patience)), 0);

  RecordingReader reader = RecordingReader::Open(output_, StubLength);
  EXPECT_TRUE(reader.Finished());
  EXPECT_FALSE(reader.Damaged()) << reader.Note();
  EXPECT_EQ(reader.Header().Width, 1920);
  EXPECT_EQ(reader.Header().Height, 1080);
  // sway's background may still be settling in the very first frames; a few later it stands.
  constexpr size_t settled = 3;
  EXPECT_TRUE(AllPixels(reader.RebuildAt(settled), 0x336699)) << "before the change";
  EXPECT_TRUE(AllPixels(reader.RebuildAt(reader.Frames().size() - 1), 0xCC3300)) << "the last frame";
  // Until the change nothing moved.
  for (size_t frame = settled + 1; frame + 1 < changedAfter; ++frame)
    EXPECT_TRUE(reader.ReadPacket(frame).empty()) << frame;
  const std::string said = Said(recorder);
  EXPECT_NE(said.find("Wayland does not let clicks"), std::string::npos) << said;
  // The wlroots portal offers no cursor metadata: the compositor draws the pointer, and no
  // position was ever known, so every frame's lies outside the picture (the player draws none).
  EXPECT_NE(said.find("pointer mode: embedded"), std::string::npos) << said;
  // That portal's stream carries damage, so the frames above came from scans of the damaged
  // rows alone.
  EXPECT_NE(said.find("the screen cast reports damage"), std::string::npos) << said;
  for (const RecordingFrame& frame : reader.Frames()) {
    EXPECT_EQ(frame.CursorX, PointerTracker::Unknown);
    EXPECT_EQ(frame.CursorY, PointerTracker::Unknown);
  }
}

TEST_F(QuorvaneRecordPortal, ALostStreamCompletesTheFile) {
  const char* castPid = std::getenv("QUORVANE_XDPW_PID");
  ASSERT_NE(castPid, nullptr);
  ChildProcess recorder(PortalCommand({"--backend", "portal", "--fps", "10", "--no-clicks"}));
  ASSERT_TRUE(WaitForFrames(5, &recorder));
  kill(std::atoi(castPid), SIGKILL);  // the portal's backend, which feeds the stream
  EXPECT_EQ(ExitCode(recorder.Wait(patience)), 1) << "the recording stops with an error";
  const std::string said = Said(recorder);
  EXPECT_NE(said.find("screen cast"), std::string::npos) << said;
  RecordingReader reader = RecordingReader::Open(output_, StubLength);
  EXPECT_TRUE(reader.Finished());
  EXPECT_GE(reader.Frames().size(), 5u);
}

// The pictures of tests/support/wayland/MovingSquareClient.c at each step, in a recording's row
// format: converted as every grab is, so that at 4, 8 and 16 bits they are what the X11 path
// would record of the same screen.
class SquarePictures {
 public:
  static constexpr int32_t Side = 100, Top = 400, Width = 1920;
  static constexpr int Steps = 9;
  static int32_t Left(int k) { return 200 + 150 * k; }

  explicit SquarePictures(int32_t bits) : bits_(bits) {
    PixelRowConverter converter(SourcePixelFormat{}, bits);
    std::vector<uint32_t> xrgb(Width, 0x204060);
    background_.resize(size_t(RowStride(Width * bits)));
    converter.ConvertRow(reinterpret_cast<const uint8_t*>(xrgb.data()), Width, background_.data());
    for (int k = 0; k < Steps; ++k) {
      std::fill(xrgb.begin(), xrgb.end(), 0x204060);
      std::fill(xrgb.begin() + Left(k), xrgb.begin() + Left(k) + Side, 0xE0C020);
      squareRows_.emplace_back(background_.size());
      converter.ConvertRow(reinterpret_cast<const uint8_t*>(xrgb.data()), Width, squareRows_.back().data());
    }
  }

  // The step whose picture `canvas` shows exactly, or -1.
  int StepOf(const FrameCanvas& canvas) const {
    const size_t n = background_.size();
    for (int k = 0; k < Steps; ++k) {
      if (std::memcmp(canvas.Row(Top + Side / 2), squareRows_[size_t(k)].data(), n) != 0) continue;
      for (int32_t y = 0; y < canvas.Height(); ++y) {
        const bool inSquare = y >= Top && y < Top + Side;
        if (std::memcmp(canvas.Row(y), inSquare ? squareRows_[size_t(k)].data() : background_.data(), n) != 0)
          return -1;
      }
      return k;
    }
    return -1;
  }

 private:
  int32_t bits_;
  std::vector<uint8_t> background_;
  std::vector<std::vector<uint8_t>> squareRows_;
};

// The screen that a growing recording shows at its last frame, brought up to date by applying
// only the frames added since the last look.
class RecordingFollower {
 public:
  RecordingFollower(std::string path, int64_t stubLength) : path_(std::move(path)), stubLength_(stubLength) {}

  // The last frame's screen, or nothing while the file holds no frame yet.
  const FrameCanvas* Latest() {
    try {
      RecordingReader reader = RecordingReader::Open(path_, stubLength_);
      if (!canvas_) canvas_ = reader.NewCanvas();
      for (; applied_ < reader.Frames().size(); ++applied_) reader.ApplyFrame(applied_, *canvas_);
    } catch (const std::exception&) {
      // A frame still being written, which may have left the screen half changed: the next look
      // starts again from the first frame.
      canvas_.reset();
      applied_ = 0;
    }
    return applied_ > 0 ? &*canvas_ : nullptr;
  }

 private:
  std::string path_;
  int64_t stubLength_;
  std::optional<FrameCanvas> canvas_;
  size_t applied_ = 0;
};

// A window that fills the screen draws a square that moves right in steps, recorded at each
// depth: every frame equals one step's picture exactly, the steps come in order, and each packet
// holds only regions around the square's old and new places (the scanner's margins: one word
// left, three right, 17 rows above and below), or nothing while it rests. The wlroots portal
// sends a later session's first picture once the screen changes: the square's window does that.
// Each step is drawn only once the recording shows the one before, so that a busy machine (a
// compositor or a recorder that falls behind) cannot merge two steps into one frame; and a step
// that the recording does not show for a while is drawn again, since a busy wlroots portal can
// leave a change uncast until the next one.
TEST_F(QuorvaneRecordPortal, AMovingSquareGivesItsPicturesExactlyAndRegionsAroundItOnly) {
  for (const int32_t bits : {32, 16, 8, 4}) {
    SCOPED_TRACE(std::to_string(bits) + " bits");
    output_ = dir_ / ("square" + std::to_string(bits) + ".exe");
    const SquarePictures pictures(bits);
    using P = SquarePictures;
    ChildProcess recorder(
        PortalCommand({"--backend", "portal", "--depth", std::to_string(bits), "--fps", "10", "--no-clicks"}));
    ChildProcess square({QUORVANE_SQUARE});
    RecordingFollower follower(output_, StubLength);
    auto draw = [&](int k) {
      square.Write(std::to_string(k) + "\n");
      return square.ReadLine(10s) == "drawn " + std::to_string(k);
    };
    // Waits until the recording shows step k, and then for a few frames more (a still screen).
    auto recorded = [&](int k) {
      const auto end = std::chrono::steady_clock::now() + patience;
      auto redraw = std::chrono::steady_clock::now() + 2s;
      while (std::chrono::steady_clock::now() < end && !recorder.Wait(0ms)) {
        const FrameCanvas* latest = follower.Latest();
        if (latest && pictures.StepOf(*latest) == k) return WaitForFrames(Frames() + 3, &recorder);
        if (std::chrono::steady_clock::now() > redraw) {
          if (!draw(k)) return false;
          redraw = std::chrono::steady_clock::now() + 2s;
        }
        std::this_thread::sleep_for(20ms);
      }
      return false;
    };
    ASSERT_EQ(square.ReadLine(10s), "drawn 0");
    ASSERT_TRUE(recorded(0)) << "step 0";
    for (int k = 1; k < P::Steps; ++k) {
      ASSERT_TRUE(draw(k)) << "step " << k;
      ASSERT_TRUE(recorded(k)) << "step " << k << "; the recording shows step "
                               << (follower.Latest() ? pictures.StepOf(*follower.Latest()) : -2);
    }
    recorder.Signal(SIGTERM);
    ASSERT_EQ(ExitCode(recorder.Wait(patience)), 0);

    RecordingReader reader = RecordingReader::Open(output_, StubLength);
    ASSERT_TRUE(reader.Finished());
    ASSERT_EQ(reader.NewCanvas().BitsPerPixel(), bits);
    const int32_t ppw = 32 / bits;
    FrameCanvas canvas = reader.NewCanvas();
    int step = -1;
    std::vector<bool> seen(P::Steps, false);
    std::string steps;  // frame:step, * where the packet held regions
    for (size_t frame = 0; frame < reader.Frames().size(); ++frame) {
      SCOPED_TRACE(frame);
      std::vector<RegionBlock> regions;
      reader.ApplyFrame(frame, canvas, &regions);
      const int now = pictures.StepOf(canvas);
      steps += std::to_string(frame) + ":" + std::to_string(now) + (regions.empty() ? " " : "* ");
      if (step < 0) {  // sway's background until the window shows
        step = now;
        if (step >= 0) seen[size_t(step)] = true;
        continue;
      }
      ASSERT_GE(now, step) << "a frame that is no step's picture, or a step back";
      seen[size_t(now)] = true;
      if (now == step) {
        EXPECT_TRUE(regions.empty());
      }
      for (const RegionBlock& r : regions) {
        EXPECT_GE(r.Left, (P::Left(step) / ppw - 1) * ppw);
        EXPECT_LE(r.Right, ((P::Left(now) + P::Side - 1) / ppw + 4) * ppw);
        EXPECT_GE(r.Top, P::Top - 17);
        EXPECT_LE(r.Bottom, P::Top + P::Side + 17);
      }
      step = now;
    }
    for (int k = 0; k < P::Steps; ++k) EXPECT_TRUE(seen[size_t(k)]) << "step " << k << " was never recorded: " << steps;
  }
}

// The portal's restore token goes into the options file beside the program (section Capture) and
// is offered at the next start. The wlroots portal hands the same token back when it restores a
// session from it, so an unchanged token shows that it was offered and taken. That portal sends
// a later session's first picture only once the screen changes, so the test changes it.
TEST_F(QuorvaneRecordPortal, TheRestoreTokenIsKeptAndOfferedAtTheNextStart) {
  // A copy of its own, so that its options file lands in this test's folder.
  const std::string program = dir_ / "quorvane-record";
  std::filesystem::copy_file(recordPath, program);
  const OptionsFile options(dir_ / "quorvane-record.ini");
  std::ofstream(dir_ / "quorvane-record.ini") << "[Option]\nFrame=3\n";
  auto record = [&](const std::string& name, const std::string& background) {
    std::vector<std::string> argv{
        "/bin/sh", "-c",       "exec \"$0\" \"$@\" 2>&1", program, "--fps", "10", "--no-clicks", "--stub",
        stub_,     dir_ / name};
    ChildProcess recorder(argv);
    output_ = dir_ / name;
    std::this_thread::sleep_for(1s);
    SwayBackground(background);
    EXPECT_TRUE(WaitForFrames(3, &recorder)) << name;
    recorder.Signal(SIGTERM);
    EXPECT_EQ(ExitCode(recorder.Wait(patience)), 0) << name;
    return Said(recorder);
  };
  const std::string first = record("first.exe", "#123456");
  const std::string token = options.ReadCapture().RestoreToken;
  ASSERT_FALSE(token.empty()) << first;
  EXPECT_NE(first.find("restore token is kept in"), std::string::npos) << first;
  const std::string second = record("second.exe", "#654321");
  EXPECT_EQ(options.ReadCapture().RestoreToken, token) << second;
  EXPECT_EQ(second.find("restore token"), std::string::npos) << second;
  // The rest of the file is as it was.
  IniFile ini(dir_ / "quorvane-record.ini");
  ini.Load();
  EXPECT_EQ(ini.ReadInteger("Option", "Frame", 0), 3);
}

// What to record, on a screen cast: the portal's picker has chosen the one stream, which
// --list-monitors lists; --monitor and --window say that the picker chose and record the stream
// whole; --area cuts from it, in its own coordinates; --select is refused with a way out. The
// wlroots portal sends a later session's first picture only once the screen changes, so each run
// changes it.
TEST_F(QuorvaneRecordPortal, ThePickersStreamIsListedAndRecordedWholeOrInPart) {
  int colour = 0;
  auto run = [&](std::vector<std::string> argv) {
    ChildProcess recorder(std::move(argv));
    // Nothing shows when its cast has started, so the screen changes until the run ends.
    const auto end = std::chrono::steady_clock::now() + patience;
    std::optional<int> status;
    while (!(status = recorder.Wait(300ms)) && std::chrono::steady_clock::now() < end) {
      char background[16];
      std::snprintf(background, sizeof background, "#%06x", 0x102030 + 0x101010 * (++colour % 8));
      SwayBackground(background);
    }
    return std::make_pair(ExitCode(status), Said(recorder));
  };
  const std::vector<std::string> lister{"/bin/sh",   "-c",     "exec \"$0\" \"$@\" 2>&1", recordPath,
                                        "--backend", "portal", "--list-monitors"};
  const auto [listed, list] = run(lister);
  EXPECT_EQ(listed, 0) << list;
  EXPECT_NE(list.find("\n1 monitor 1920x1080+0+0 primary\n"), std::string::npos) << list;

  const struct {
    std::vector<std::string> what;
    int32_t width, height;
    const char* said;
  } cases[] = {
      {{"--monitor", "2"}, 1920, 1080, "portal's own picker chooses the monitor (\"2\" is not looked up)"},
      {{"--window", "0x1234"}, 1920, 1080, "portal's own picker chooses the window"},
      {{"--area", "100,50,640,480"}, 640, 480, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what[0]);
    std::vector<std::string> options{"--backend", "portal", "--seconds", "1", "--no-clicks"};
    options.insert(options.end(), c.what.begin(), c.what.end());
    const auto [code, said] = run(PortalCommand(options));
    ASSERT_EQ(code, 0) << said;
    if (c.said) {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
    RecordingReader reader = RecordingReader::Open(output_, StubLength);
    EXPECT_EQ(reader.Header().Width, c.width);
    EXPECT_EQ(reader.Header().Height, c.height);
  }
}

// --select on a screen cast: the overlay shows the stream's picture (the square's window), a drag
// with the compositor's virtual pointer draws the area and a double click in it confirms; the
// recording is that cut of the stream, exactly.
TEST_F(QuorvaneRecordPortal, SelectCutsTheDraggedAreaFromTheStream) {
  ChildProcess square({QUORVANE_SQUARE});
  ASSERT_EQ(square.ReadLine(10s), "drawn 0");
  ChildProcess recorder(
      PortalCommand({"--backend", "portal", "--depth", "32", "--fps", "10", "--no-clicks", "--select"}));
  ChildProcess pointer({QUORVANE_VIRTUAL_POINTER});
  ASSERT_EQ(pointer.ReadLine(10s), "ready");
  // The overlay is there once sway's tree shows it over the whole output, its window too (the
  // pointer's positions are taken against it).
  const auto end = std::chrono::steady_clock::now() + patience;
  auto tree = [] {
    std::string out;
    if (FILE* pipe = popen("swaymsg -t get_tree -r", "r")) {
      char buffer[4096];
      while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        for (size_t i = 0; i < n; ++i)
          if (buffer[i] != ' ' && buffer[i] != '\n') out += buffer[i];
      pclose(pipe);
    }
    return out;
  };
  auto fillsTheOutput = [](const std::string& tree) {
    const size_t name = tree.find("\"name\":\"选择录制范围\"");
    if (name == std::string::npos) return false;
    const std::string whole = "{\"x\":0,\"y\":0,\"width\":1920,\"height\":1080}";
    const size_t rect = tree.rfind("\"rect\":{", name), window = tree.rfind("\"window_rect\":{", name);
    return rect != std::string::npos && window != std::string::npos &&
           tree.compare(rect + 7, whole.size(), whole) == 0 && tree.compare(window + 14, whole.size(), whole) == 0;
  };
  for (std::string shown = tree(); !fillsTheOutput(shown); shown = tree()) {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << "no overlay over the output: " << shown;
    ASSERT_FALSE(recorder.Wait(0ms)) << Said(recorder);
    std::this_thread::sleep_for(50ms);
  }
  for (const char* step :
       {"move 150 350", "press 150 350", "move 400 400", "move 470 590", "release 470 590", "double 300 450"}) {
    pointer.Write(std::string(step) + "\n");
    ASSERT_EQ(pointer.ReadLine(10s), "done") << step;
  }
  // The square's picture from 150,350: its rows 50 to 149 cross the square (x 200 to 299), the
  // others are background. The first pixel that is not, as "x,y"; empty when none.
  auto notTheCut = [](const FrameCanvas& canvas) -> std::string {
    for (int32_t y = 0; y < 240; ++y) {
      const uint8_t* row = canvas.Row(y);
      for (int32_t x = 0; x < 320; ++x) {
        const bool inSquare = x >= 50 && x < 150 && y >= 50 && y < 150;
        const uint32_t pixel = uint32_t(row[x * 4]) | uint32_t(row[x * 4 + 1]) << 8 | uint32_t(row[x * 4 + 2]) << 16;
        if (pixel != (inSquare ? 0xE0C020u : 0x204060u)) return std::to_string(x) + "," + std::to_string(y);
      }
    }
    return {};
  };
  // The recording runs until its latest frame shows the cut: on a busy machine the stream's first
  // pictures may still hold the overlay, gone by then.
  for (const auto until = std::chrono::steady_clock::now() + patience;;) {
    ASSERT_FALSE(recorder.Wait(0ms)) << Said(recorder);
    try {
      const RecordingReader growing = RecordingReader::Open(output_, StubLength);
      if (growing.Header().Width == 320 && growing.Header().Height == 240 && !growing.Frames().empty() &&
          notTheCut(growing.RebuildAt(growing.Frames().size() - 1)).empty())
        break;
    } catch (const std::exception&) {
      // no recording in the file yet
    }
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "no frame shows the cut";
    std::this_thread::sleep_for(50ms);
  }
  recorder.Signal(SIGINT);
  ASSERT_EQ(ExitCode(recorder.Wait(patience)), 0);
  const std::string said = Said(recorder);
  EXPECT_NE(said.find("recording 320x240+150+350"), std::string::npos) << said;

  RecordingReader reader = RecordingReader::Open(output_, StubLength);
  ASSERT_TRUE(reader.Finished());
  ASSERT_EQ(reader.Header().Width, 320);
  ASSERT_EQ(reader.Header().Height, 240);
  // The last frame is that cut.
  EXPECT_EQ(notTheCut(reader.RebuildAt(reader.Frames().size() - 1)), "");
}

}  // namespace
}  // namespace quorvane::test
