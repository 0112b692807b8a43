// Recording a part of the desktop: the choice resolved to a rectangle, and the scanner working
// inside it as on a smaller screen.
#include <gtest/gtest.h>

#include <stdexcept>

#include "capture/CaptureAreaResolver.h"
#include "capture/ScreenCapture.h"
#include "support/FakeScreen.h"
#include "util/RowStride.h"

namespace quorvane {
namespace {

using test::FakeScreen;
using Kind = CaptureArea::Kind;

// A 200x100 desktop: DP-1 on the left (primary), HDMI-A-1 on the right, shorter; windows 7 and
// 9 (the latter without size).
struct Desktop : FakeScreen {
  Desktop() : FakeScreen(200, 100) {
    monitors = {Monitor{1, "DP-1", Rect{0, 0, 120, 100}, true}, Monitor{2, "HDMI-A-1", Rect{120, 0, 80, 60}, false}};
    windows[7] = Rect{30, 20, 51, 41};
    windows[9] = Rect{30, 20, 0, 0};
  }
  static constexpr Rect primary{0, 0, 120, 100};
};

CaptureArea Area(Rect r) { return CaptureArea{Kind::Area, "", r, 0}; }
CaptureArea OnMonitor(const std::string& name) { return CaptureArea{Kind::Monitor, name, {}, 0}; }
CaptureArea OfWindow(uint64_t id) { return CaptureArea{Kind::Window, "", {}, id}; }

TEST(CaptureAreaResolver, EachKindGivesItsRectangle) {
  struct Case {
    CaptureArea what;
    Rect expected;
  };
  const Case cases[] = {
      {CaptureArea{}, Desktop::primary},
      {CaptureArea{Kind::AllMonitors, "", {}, 0}, Rect{0, 0, 200, 100}},
      {OnMonitor("HDMI-A-1"), Rect{120, 0, 80, 60}},
      {OnMonitor("2"), Rect{120, 0, 80, 60}},
      {OnMonitor("1"), Rect{0, 0, 120, 100}},
      {Area(Rect{13, 7, 37, 29}), Rect{13, 7, 37, 29}},      // odd sizes
      {Area(Rect{184, 84, 16, 16}), Rect{184, 84, 16, 16}},  // the smallest, in the corner
      {Area(Rect{150, 70, 20, 20}), Rect{150, 70, 20, 20}},  // on the desktop, off every monitor
      {OfWindow(7), Rect{30, 20, 51, 41}},
  };
  for (const Case& c : cases) {
    Desktop screen;
    EXPECT_EQ(CaptureAreaResolver::Resolve(c.what, Desktop::primary, screen), c.expected)
        << static_cast<int>(c.what.What) << " " << c.what.MonitorName;
  }
}

TEST(CaptureAreaResolver, WhatCannotBeRecordedIsRefusedWithTheReason) {
  struct Case {
    CaptureArea what;
    bool listMonitors;
    std::string message;
  };
  const Case cases[] = {
      {OnMonitor("DP-2"), true,
       "there is no monitor \"DP-2\" (monitors: 1 DP-1 120x100+0+0 primary, 2 HDMI-A-1 80x60+120+0)"},
      {OnMonitor("3"), true,
       "there is no monitor \"3\" (monitors: 1 DP-1 120x100+0+0 primary, 2 HDMI-A-1 80x60+120+0)"},
      {OnMonitor("1"), false, "there is no monitor \"1\" (monitors: none listed)"},
      {Area(Rect{190, 0, 20, 20}), true, "the area 20x20+190+0 does not lie on the screen (200x100+0+0)"},
      {Area(Rect{-1, 0, 20, 20}), true, "the area 20x20-1+0 does not lie on the screen (200x100+0+0)"},
      {Area(Rect{0, 90, 20, 20}), true, "the area 20x20+0+90 does not lie on the screen (200x100+0+0)"},
      {Area(Rect{150, 0, 20, 20}), false, "the area 20x20+150+0 does not lie on the screen (120x100+0+0)"},
      {Area(Rect{0, 0, 15, 40}), true, "the area 15x40+0+0 is smaller than 16x16"},
      {Area(Rect{0, 0, 40, 15}), true, "the area 40x15+0+0 is smaller than 16x16"},
      {OfWindow(8), true, "there is no window 0x8 to record"},
      {OfWindow(9), true, "the window 0x9 has no size"},
  };
  for (const Case& c : cases) {
    Desktop screen;
    if (!c.listMonitors) screen.monitors.clear();
    try {
      CaptureAreaResolver::Resolve(c.what, Desktop::primary, screen);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// A pattern whose pixels all differ from their neighbours', so a crop off by one shows.
uint32_t Pattern(int32_t x, int32_t y) { return static_cast<uint32_t>((x * 7 + y * 13) % 251) * 0x010101u ^ 0x3300u; }

void Paint(FakeScreen& screen, int32_t w, int32_t h) {
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) screen.Set(x, y, Pattern(x, y));
}

std::vector<uint8_t> Crop(FakeScreen& screen, const Rect& r, int32_t bits) {
  std::vector<uint8_t> out(size_t(RowStride(r.Width * bits)) * r.Height);
  screen.GrabRect(r, bits, out.data(), true);
  return out;
}

void ScanTimes(ScreenCapture& capture, int ticks) {
  std::vector<uint8_t> packet;
  for (int i = 0; i < ticks; ++i) capture.Scan(packet);
}

TEST(ScreenCaptureArea, AnAreaIsRecordedAsASmallerScreenAndItsPictureIsTheExactCrop) {
  for (int32_t bits : {32, 16, 8, 4}) {
    SCOPED_TRACE(std::to_string(bits) + " bits");
    Desktop screen;
    Paint(screen, 200, 100);
    ScreenCapture capture(screen);
    const Rect area{13, 7, 37, 29};
    capture.Prepare(bits, true, Area(area));
    EXPECT_EQ(capture.Format().Width, 37);
    EXPECT_EQ(capture.Format().Height, 29);
    EXPECT_EQ(capture.Format().Stride, RowStride(37 * bits));
    EXPECT_EQ(capture.Area(), area);
    EXPECT_EQ(screen.recordedAreas, std::vector<Rect>{area});
    ScanTimes(capture, 17);
    EXPECT_EQ(capture.ReferenceImage(), Crop(screen, area, bits));
  }
}

TEST(ScreenCaptureArea, ThePointerIsTakenFromTheAreasCornerAndMayFallOutsideIt) {
  Desktop screen;
  ScreenCapture capture(screen);
  capture.Prepare(32, true, Area(Rect{40, 30, 64, 32}));
  std::vector<uint8_t> packet;
  for (auto [screenPoint, picturePoint] :
       {std::pair{Point{40, 30}, Point{0, 0}}, std::pair{Point{60, 45}, Point{20, 15}},
        std::pair{Point{5, 2}, Point{-35, -28}}, std::pair{Point{199, 99}, Point{159, 69}}}) {
    screen.SetCursor(screenPoint.X, screenPoint.Y);
    EXPECT_EQ(capture.Scan(packet), picturePoint);
  }
}

TEST(ScreenCaptureArea, AFollowedWindowIsRecordedWhereverItMovesAtItsFirstSize) {
  // The window shows a pattern of its own over a black desktop.
  auto showWindow = [](Desktop& screen, const Rect& frame) {
    screen.Fill(0);
    for (int32_t y = 0; y < frame.Height; ++y)
      for (int32_t x = 0; x < frame.Width; ++x)
        if (frame.Left + x < 200 && frame.Top + y < 100) screen.Set(frame.Left + x, frame.Top + y, Pattern(x, y));
    screen.windows[7] = frame;
  };
  Desktop screen;
  showWindow(screen, Rect{30, 20, 51, 41});
  ScreenCapture capture(screen);
  capture.Prepare(32, true, OfWindow(7));
  ASSERT_EQ(capture.Area(), (Rect{30, 20, 51, 41}));
  ScanTimes(capture, 17);
  const std::vector<uint8_t> content = Crop(screen, Rect{30, 20, 51, 41}, 32);
  EXPECT_EQ(capture.ReferenceImage(), content);

  // Moved and grown: the picture keeps its size and shows the window's top-left part.
  showWindow(screen, Rect{140, 50, 60, 50});
  ASSERT_TRUE(capture.FollowWindow());
  EXPECT_EQ(capture.Area(), (Rect{140, 50, 51, 41}));
  EXPECT_EQ(screen.recordedAreas.back(), (Rect{140, 50, 51, 41}));
  ScanTimes(capture, 17);
  EXPECT_EQ(capture.ReferenceImage(), content);

  // Moved partly off the desktop: what lies off it is black.
  showWindow(screen, Rect{170, 80, 51, 41});
  ASSERT_TRUE(capture.FollowWindow());
  ScanTimes(capture, 17);
  EXPECT_EQ(capture.ReferenceImage(), Crop(screen, Rect{170, 80, 51, 41}, 32));
  EXPECT_EQ(capture.ReferenceImage()[(40 * 51 + 50) * 4 + 1], 0);  // the bottom-right pixel

  const size_t moves = screen.recordedAreas.size();
  EXPECT_TRUE(capture.FollowWindow());  // still: the source is not told again
  EXPECT_EQ(screen.recordedAreas.size(), moves);
  screen.windows.erase(7);
  EXPECT_FALSE(capture.FollowWindow());
}

TEST(ScreenCaptureArea, OnlyAWindowsRecordingFollowsAnything) {
  Desktop screen;
  ScreenCapture capture(screen);
  capture.Prepare(8, false, Area(Rect{30, 20, 51, 41}));
  screen.windows.clear();
  EXPECT_TRUE(capture.FollowWindow());
  EXPECT_EQ(capture.Area(), (Rect{30, 20, 51, 41}));
}

}  // namespace
}  // namespace quorvane
