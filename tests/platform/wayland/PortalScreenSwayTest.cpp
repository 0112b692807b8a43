// The screen cast portal's stream as the recorder's screen, on a headless sway session (run by
// tests/support/run-with-sway.sh, one session a test): an area cut from the monitor's stream, a
// still screen that costs no copy, the overlay's picture, and a stream whose size changes under a
// running recording.
// The picture is tests/support/wayland/MovingSquareClient.c's, filling the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/DesktopPicture.h"
#include "capture/CaptureArea.h"
#include "capture/CaptureAreaResolver.h"
#include "capture/ScreenCapture.h"
#include "format/FrameCanvas.h"
#include "format/RecordingFormatError.h"
#include "format/RegionBlock.h"
#include "platform/wayland/PortalScreen.h"
#include "support/ChildProcess.h"

namespace quorvane::test {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t Background = 0x204060, Square = 0xE0C020;
constexpr int32_t Side = 100, SquareTop = 400;
int32_t SquareLeft(int k) { return 200 + 150 * k; }

// The client's picture at step k, at pixel (x, y) of the desktop.
uint32_t PictureAt(int k, int32_t x, int32_t y) {
  const bool inSquare = x >= SquareLeft(k) && x < SquareLeft(k) + Side && y >= SquareTop && y < SquareTop + Side;
  return inSquare ? Square : Background;
}

// The recording's picture at 32 bits, brought up to date by each scan's packet as the player's
// canvas is.
class Canvas {
 public:
  Canvas(int32_t width, int32_t height) : canvas_(width, height, 32) {}

  // Applies one packet; false when a block does not lie in the picture.
  bool Apply(const std::vector<uint8_t>& packet) {
    try {
      canvas_.ApplyPacket(packet.data(), packet.size());
      return true;
    } catch (const RecordingFormatError&) {
      return false;
    }
  }

  // The first pixel that differs from `expected`(x, y), as text; empty when none does.
  std::string Differs(const std::function<uint32_t(int32_t, int32_t)>& expected) const {
    for (int32_t y = 0; y < canvas_.Height(); ++y)
      for (int32_t x = 0; x < canvas_.Width(); ++x) {
        const uint8_t* p = canvas_.Row(y) + size_t(x) * 4;
        const uint32_t got = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        if (const uint32_t want = expected(x, y); got != want) {
          char text[96];
          std::snprintf(text, sizeof text, "(%d,%d) is %06X, not %06X", x, y, got, want);
          return text;
        }
      }
    return {};
  }

 private:
  FrameCanvas canvas_;
};

class PortalScreenSway : public ::testing::Test {
 protected:
  PortalScreenSway() : screen_(Hooks()) {}

  PortalScreen::Hooks Hooks() {
    PortalScreen::Hooks hooks;
    hooks.say = [this](const std::string& line) { said_ += line + "\n"; };
    return hooks;
  }

  // Draws step k and waits for the client to say it is shown.
  bool Draw(int k) {
    square_.Write(std::to_string(k) + "\n");
    return square_.ReadLine(10s) == "drawn " + std::to_string(k);
  }

  // Scans, as the recorder's ticks do, until the canvas shows `expected` (or a generous limit
  // passes on a machine that falls far behind). Every packet must fit the picture.
  // `mostInOneScan` keeps the most bytes that one scan's snapshot copied.
  std::string ScanUntil(ScreenCapture& capture, Canvas& canvas,
                        const std::function<uint32_t(int32_t, int32_t)>& expected, uint64_t* mostInOneScan = nullptr) {
    std::string differs = "no scan";
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end) {
      std::vector<uint8_t> packet;
      const uint64_t before = screen_.BytesCopied().IntoSnapshots;
      capture.Scan(packet);
      if (mostInOneScan) *mostInOneScan = std::max(*mostInOneScan, screen_.BytesCopied().IntoSnapshots - before);
      if (!canvas.Apply(packet)) return "a packet that does not fit the picture";
      differs = canvas.Differs(expected);
      if (differs.empty()) return {};
      std::this_thread::sleep_for(50ms);
    }
    return differs;
  }

  ChildProcess square_{{QUORVANE_SQUARE}};
  PortalScreen screen_;
  std::string said_;
};

// The picker is asked for what the portal offers (wlroots': monitors only), and the stream is the
// one monitor at 0,0. An area cut from it records exactly its pixels at 32 bits, before and after
// the square moves into and out of it, and comes from snapshots of the area alone.
TEST_F(PortalScreenSway, AnAreaCutFromTheMonitorStreamRebuildsToTheCropExactly) {
  ASSERT_EQ(square_.ReadLine(10s), "drawn 0");
  const Rect area{250, 350, 300, 200};
  ScreenCapture capture(screen_);
  CaptureArea what;
  what.What = CaptureArea::Kind::Area;
  what.Area = area;
  capture.Prepare(32, false, what);
  EXPECT_EQ(capture.Format().Width, 300);
  EXPECT_EQ(capture.Format().Height, 200);
  const std::vector<Monitor> monitors = screen_.Monitors();
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(CaptureAreaResolver::Describe(monitors[0]), "1 monitor 1920x1080+0+0 primary");
  EXPECT_NE(said_.find("picker offers monitors only"), std::string::npos) << said_;

  Canvas canvas(area.Width, area.Height);
  uint64_t mostInOneScan = 0;
  for (const int k : {0, 1, 2, 3}) {  // 2 half in the area, 3 out of it
    SCOPED_TRACE("step " + std::to_string(k));
    if (k > 0) {
      ASSERT_TRUE(Draw(k));
    }
    EXPECT_EQ(ScanUntil(
                  capture, canvas, [&](int32_t x, int32_t y) { return PictureAt(k, area.Left + x, area.Top + y); },
                  &mostInOneScan),
              "");
  }
  EXPECT_LE(mostInOneScan, uint64_t(area.Width) * area.Height * 4) << "a snapshot beyond the area";
}

// Once the screen has settled (the first pictures of a cast are whole ones, as the compositor
// paints the output anew), scans of a still screen copy nothing; a change copies again. A
// compositor under load may still send pictures of a still screen, damaged all over, which are
// copied: the test then cannot tell and skips.
TEST_F(PortalScreenSway, AStillScreenCostsNoCopy) {
  ASSERT_EQ(square_.ReadLine(10s), "drawn 0");
  ScreenCapture capture(screen_);
  capture.Prepare(32, false);
  Canvas canvas(1920, 1080);
  ASSERT_EQ(ScanUntil(capture, canvas, [](int32_t x, int32_t y) { return PictureAt(0, x, y); }), "");
  ASSERT_TRUE(Draw(1));
  ASSERT_EQ(ScanUntil(capture, canvas, [](int32_t x, int32_t y) { return PictureAt(1, x, y); }), "");
  const PipeWireScreen::CopiedBytes settled = screen_.BytesCopied();
  for (int tick = 0; tick < 10; ++tick) {
    std::vector<uint8_t> packet;
    capture.Scan(packet);
    EXPECT_TRUE(packet.empty()) << tick;
    std::this_thread::sleep_for(100ms);
  }
  const PipeWireScreen::CopiedBytes still = screen_.BytesCopied();
  if (still.Pictures != settled.Pictures)
    GTEST_SKIP() << "sway sent " << still.Pictures - settled.Pictures << " pictures of the still screen";
  EXPECT_EQ(still.FromStream, settled.FromStream);
  EXPECT_EQ(still.IntoSnapshots, settled.IntoSnapshots);
  ASSERT_TRUE(Draw(2));
  ASSERT_EQ(ScanUntil(capture, canvas, [](int32_t x, int32_t y) { return PictureAt(2, x, y); }), "");
  EXPECT_GT(screen_.BytesCopied().FromStream, settled.FromStream);
  EXPECT_GT(screen_.BytesCopied().IntoSnapshots, settled.IntoSnapshots);
}

// The overlay on which an area is cut shows the stream's picture as it is, the one monitor at 0,0
// (here once the stream shows the square: its very first pictures may show sway's background).
TEST_F(PortalScreenSway, TheOverlaysPictureIsTheStreamsFrame) {
  ASSERT_EQ(square_.ReadLine(10s), "drawn 0");
  {
    ScreenCapture capture(screen_);
    capture.Prepare(32, false);
    Canvas shown(1920, 1080);
    ASSERT_EQ(ScanUntil(capture, shown, [](int32_t x, int32_t y) { return PictureAt(0, x, y); }), "");
  }
  const DesktopPicture picture = DesktopPicture::Grab(screen_);
  EXPECT_EQ(picture.Bounds, (Rect{0, 0, 1920, 1080}));
  ASSERT_EQ(picture.Monitors.size(), 1u);
  ASSERT_EQ(picture.Pixels.size(), size_t(1920) * 1080 * 4);
  Canvas canvas(1920, 1080);
  std::vector<uint8_t> packet(RegionBlock::HeadSize);
  RegionBlock{0, 0, 1920, 1080}.Encode(packet.data());
  packet.insert(packet.end(), picture.Pixels.begin(), picture.Pixels.end());
  ASSERT_TRUE(canvas.Apply(packet));
  EXPECT_EQ(canvas.Differs([](int32_t x, int32_t y) { return PictureAt(0, x, y); }), "");
}

// A stream whose picture shrinks under a running recording (a cast window resized; here the
// monitor's mode) neither stops it nor changes its size: the overlap is recorded, black elsewhere.
TEST_F(PortalScreenSway, AStreamThatChangesSizeKeepsTheRecordingsSize) {
  ASSERT_EQ(square_.ReadLine(10s), "drawn 0");
  ScreenCapture capture(screen_);
  capture.Prepare(32, false);
  Canvas canvas(1920, 1080);
  ASSERT_EQ(ScanUntil(capture, canvas, [](int32_t x, int32_t y) { return PictureAt(0, x, y); }), "");
  ASSERT_EQ(std::system("swaymsg -q output HEADLESS-1 mode 1280x720"), 0);
  ASSERT_TRUE(Draw(1));
  EXPECT_EQ(
      ScanUntil(capture, canvas, [](int32_t x, int32_t y) { return x < 1280 && y < 720 ? PictureAt(1, x, y) : 0u; }),
      "");
  EXPECT_EQ(capture.Format().Width, 1920);
  EXPECT_EQ(capture.Format().Height, 1080);
}

}  // namespace
}  // namespace quorvane::test
