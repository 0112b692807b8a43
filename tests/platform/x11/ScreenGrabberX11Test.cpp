// The X11 screen grab against a real X server (a private Xvfb, screen size and depth chosen by
// the test registration): known pictures give the expected bytes at every recording depth.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) break it

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureFormat.h"
#include "platform/x11/ReferenceCaptureX11.h"
#include "platform/x11/RootPainterX11.h"
#include "platform/x11/ScenePattern.h"
#include "platform/x11/ScreenGrabberX11.h"
#include "support/ImageCrop.h"
#include "util/RowStride.h"

namespace quorvane {
namespace {

using test::CropOf;
using test::PrimaryCell;
using test::PrimaryPattern;

// Keeps a connection of the test's own for painting, reading back and moving the pointer, while
// each ScreenGrabberX11 in a test is opened separately. That is why drawing through dpy_ is
// followed by XSync before a grab: the server must have carried it out before another client
// looks. width_ and height_ are the whole root window's size in pixels, whatever the primary
// output covers.
class ScreenGrabberX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    dpy_ = XOpenDisplay(nullptr);
    ASSERT_NE(dpy_, nullptr) << "no X display; run under tests/support/run-with-xvfb.sh";
    width_ = DisplayWidth(dpy_, DefaultScreen(dpy_));
    height_ = DisplayHeight(dpy_, DefaultScreen(dpy_));
    // Skipping or failing here keeps the test body from running, but TearDown still runs and
    // closes the connection.
    if (DefaultVisual(dpy_, DefaultScreen(dpy_))->c_class != TrueColor) GTEST_SKIP() << "the screen is not TrueColor";
  }
  void TearDown() override {
    // dpy_ is null here when SetUp could not open the display.
    if (dpy_) XCloseDisplay(dpy_);
  }

  // Returns the area's rows back to back, top row first, each RowStride(width * bits) bytes long,
  // so row r starts at r * stride. The stride comes from the area's own width, not from the
  // screen's.
  std::vector<uint8_t> Grab(ScreenGrabberX11& g, const Rect& area, int bits) {
    std::vector<uint8_t> out(static_cast<size_t>(RowStride(area.Width * bits)) * area.Height);
    g.GrabRect(area, bits, out.data(), true);
    return out;
  }

  Display* dpy_ = nullptr;
  int width_ = 0, height_ = 0;
};

// Reads pixel x back from a grabbed row. Pixels of 16 and 32 bits are little-endian; at 4 bits the
// even pixel sits in the high half of the byte, so a byte 0x9A holds 9 at x = 0 and 0xA at x = 1.
uint32_t PixelAt(const uint8_t* row, int x, int bits) {
  switch (bits) {
    // The fourth byte is kept in the result, so a value other than 0 there fails a comparison with
    // ExpectedPrimary. It is widened before the shift because a byte of 0x80 or more moved up 24
    // places would not fit an int.
    case 32: return row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16 | uint32_t(row[4 * x + 3]) << 24;
    case 16: return row[2 * x] | row[2 * x + 1] << 8;
    case 8: return row[x];
    default: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
  }
}

// What the primary colours become at each depth, worked out by hand.
uint32_t ExpectedPrimary(int cell, int bits) {
  // The same bit order as PrimaryColour: bit 0 is red, bit 1 green, bit 2 blue.
  const bool r = cell & 1, g = cell & 2, b = cell & 4;
  switch (bits) {
    case 32: return (r ? 0xFF0000u : 0) | (g ? 0xFF00u : 0) | (b ? 0xFFu : 0);
    // Five bits a channel with red on top: cell 5, red and blue, gives 0x7C1F.
    case 16: return (r ? 0x7C00u : 0) | (g ? 0x03E0u : 0) | (b ? 0x001Fu : 0);
    default: {
      // Serves 4 and 8 bits alike, so the test also demands that the 256-colour table holds these
      // eight colours at the same indices as the 16-colour one.
      static const uint32_t vga[8] = {0, 9, 10, 11, 12, 13, 14, 15};  // black, red, green, yellow, ...
      return vga[cell];
    }
  }
}

TEST_F(ScreenGrabberX11Test, OpenGivesTheRootWindowsSizeWithoutAPrimaryOutput) {
  ScreenGrabberX11 grabber;
  EXPECT_EQ(grabber.Open(), (Rect{0, 0, width_, height_}));
  EXPECT_TRUE(grabber.UsesSharedMemory());
}

// Checks every pixel and every pad bit of a full-screen grab against values that come from neither
// the grabber nor the reference capture.
TEST_F(ScreenGrabberX11Test, RowsAtEachDepthMatchAKnownPicture) {
  test::RootPainterX11::Paint(dpy_, PrimaryPattern);
  ScreenGrabberX11 grabber;
  const auto [w, h] = grabber.Open().Extent();
  for (int bits : {4, 8, 16, 32}) {
    SCOPED_TRACE(std::to_string(bits) + " bits");
    const std::vector<uint8_t> image = Grab(grabber, Rect{0, 0, w, h}, bits);
    const int32_t stride = RowStride(w * bits);
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = image.data() + static_cast<size_t>(y) * stride;
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(PixelAt(row, x, bits), ExpectedPrimary(PrimaryCell(x, y), bits)) << "pixel " << x << ", " << y;
      // Pad bits: the rest of the last word is zero.
      for (int bit = w * bits; bit < stride * 8; ++bit) {
        // Turns a bit position in the row into a shift within its byte. At 4 bits the first pixel
        // is the high half, so positions count down from the top bit: a 1023-pixel row has 4092
        // bits in 512 bytes, and bits 4092 to 4095 are shifts 3 to 0 of the last byte, its low
        // half. At the other depths padding is whole bytes, so the order inside a byte does not
        // matter.
        const int shift = bits == 4 ? 7 - bit % 8 : bit % 8;
        ASSERT_EQ((row[bit / 8] >> shift) & 1, 0) << "pad bit " << bit << " of row " << y;
      }
    }
  }
}

TEST_F(ScreenGrabberX11Test, MidTonesAtEachDepthOnATwentyFourBitScreen) {
  if (DefaultDepth(dpy_, DefaultScreen(dpy_)) != 24) GTEST_SKIP() << "mid tones are exact only at depth 24";
  test::RootPainterX11::Paint(dpy_, [](int, int) { return 0x336699u; });
  ScreenGrabberX11 grabber;
  grabber.Open();
  // Bytes run blue, green, red, then a zero.
  EXPECT_EQ(Grab(grabber, Rect{8, 8, 1, 1}, 32), (std::vector<uint8_t>{0x99, 0x66, 0x33, 0}));
  // The sum is 6144 + 384 + 19 = 0x1993, stored low byte first. The two zeros pad the single
  // 2-byte pixel to a 4-byte row.
  EXPECT_EQ(Grab(grabber, Rect{8, 8, 1, 1}, 16), (std::vector<uint8_t>{0x93, 0x19, 0, 0}));  // 6<<10 | 12<<5 | 19
  EXPECT_EQ(Grab(grabber, Rect{8, 8, 1, 1}, 8)[0], 16 + 36 * 1 + 6 * 2 + 3);  // the cube's (51, 102, 153)
  // Two pixels are grabbed so that both halves of the byte are filled, each with index 6.
  EXPECT_EQ(Grab(grabber, Rect{8, 8, 2, 1}, 4)[0], 0x66);                     // nearest VGA colour: dark cyan 0x008080
}

TEST_F(ScreenGrabberX11Test, NarrowGrabsAtWordBoundariesAreSlicesOfFullRows) {
  test::RootPainterX11::Paint(dpy_, test::GradientPattern);
  ScreenGrabberX11 grabber;
  const auto [w, h] = grabber.Open().Extent();
  for (int bits : {4, 8, 16, 32}) {
    // Pixels in one 32-bit word: 8, 4, 2 and 1. A left edge that is a multiple of this starts on a
    // word in the full row, so the narrow grab's bytes can be compared without shifting.
    const int perWord = 32 / bits;
    const int32_t stride = RowStride(w * bits);
    const std::vector<uint8_t> full = Grab(grabber, Rect{0, 0, w, h}, bits);
    // Rounds the last column down to the first pixel of its word: with w = 1023 at 4 bits, 1022 /
    // 8 * 8 = 1016, which leaves a 7-pixel rectangle and its padding.
    const int lastWord = (w - 1) / perWord * perWord;
    const Rect rects[] = {
        Rect::FromEdges(0, 0, perWord, 1),                  // first word of the first row
        Rect::FromEdges(5 * perWord, 17, 9 * perWord, 51),  // a band inside the screen
        Rect::FromEdges(lastWord, h - 20, w, h),            // the last word, pad bits included
        Rect::FromEdges(perWord, 100, w, 117),              // one word short of full width
        Rect::FromEdges(0, h - 1, w, h),                    // the last row in full
    };
    for (const Rect& r : rects) {
      SCOPED_TRACE(std::to_string(bits) + " bits, rect " + std::to_string(r.Left) + "," + std::to_string(r.Top) +
                   " to " + std::to_string(r.Right()) + "," + std::to_string(r.Bottom()));
      const std::vector<uint8_t> part = Grab(grabber, r, bits);
      const int32_t partStride = RowStride(r.Width * bits);
      // RowStride gives a byte offset here only because Left * bits is a multiple of 32 and
      // nothing is rounded up: Left = 40 at 4 bits is 160 bits, or 20 bytes.
      const int32_t offset = RowStride(r.Left * bits);
      for (int row = 0; row < r.Height; ++row) {
        const uint8_t* expected = full.data() + static_cast<size_t>(r.Top + row) * stride + offset;
        // Compares whole strides, so padding at the right edge has to match as well as the pixels.
        ASSERT_EQ(std::vector<uint8_t>(part.begin() + row * partStride, part.begin() + (row + 1) * partStride),
                  std::vector<uint8_t>(expected, expected + partStride))
            << "row " << row;
      }
    }
  }
}

TEST_F(ScreenGrabberX11Test, GrabsAgreeWithAnIndependentCaptureAndAcrossGrabModes) {
  test::RootPainterX11::Paint(dpy_, test::GradientPattern);
  // Two grabbers on the same unchanged picture, one per mode. This one is used without BeginScan
  // and EndScan, the other inside them.
  ScreenGrabberX11 rows(nullptr, ScreenGrabberX11::GrabMode::RowGrabs);
  ScreenGrabberX11 snapshot(nullptr, ScreenGrabberX11::GrabMode::TickSnapshot);
  const auto [w, h] = rows.Open().Extent();
  ASSERT_EQ(snapshot.Open().Extent(), (Size{w, h}));
  for (int bits : {4, 8, 16, 32}) {
    SCOPED_TRACE(std::to_string(bits) + " bits");
    const std::vector<uint8_t> reference = test::ReferenceCaptureX11::Capture(dpy_, bits);
    EXPECT_TRUE(Grab(rows, Rect{0, 0, w, h}, bits) == reference);
    // Inside a scan the snapshot source serves rows and bands from one fetch of the screen.
    snapshot.BeginScan();
    // A single row is asked for first and the whole screen afterwards within the same scan, so a
    // small first request must not limit what a later one can return.
    const std::vector<uint8_t> row = Grab(snapshot, Rect{0, 100, w, 1}, bits);
    const std::vector<uint8_t> band = Grab(snapshot, Rect{0, 0, w, h}, bits);
    snapshot.EndScan();
    const int32_t stride = RowStride(w * bits);
    EXPECT_TRUE(std::equal(row.begin(), row.end(), reference.begin() + 100 * stride));
    EXPECT_TRUE(band == reference);
  }
}

TEST_F(ScreenGrabberX11Test, EveryScanSeesWhatWasDrawnBeforeIt) {
  // The snapshot of a scan may be kept for the next one while nothing is drawn; any drawing in
  // between, however small, must show in the next scan.
  test::RootPainterX11::Paint(dpy_, PrimaryPattern);
  ScreenGrabberX11 grabber(nullptr, ScreenGrabberX11::GrabMode::TickSnapshot);
  const auto [w, h] = grabber.Open().Extent();
  // One complete scan of the whole screen. Each comparison below takes its reference after the
  // scan, with no drawing in between, so the two must be equal byte for byte.
  auto scan = [&] {
    grabber.BeginScan();
    std::vector<uint8_t> image = Grab(grabber, Rect{0, 0, w, h}, 32);
    grabber.EndScan();
    return image;
  };
  EXPECT_TRUE(scan() == test::ReferenceCaptureX11::Capture(dpy_, 32));
  EXPECT_TRUE(scan() == test::ReferenceCaptureX11::Capture(dpy_, 32));  // nothing drawn

  test::RootPainterX11::Paint(dpy_, test::GradientPattern);
  EXPECT_TRUE(scan() == test::ReferenceCaptureX11::Capture(dpy_, 32));

  // One pixel, drawn by another client straight onto the root window.
  GC gc = XCreateGC(dpy_, DefaultRootWindow(dpy_), 0, nullptr);
  XSetForeground(dpy_, gc, WhitePixel(dpy_, DefaultScreen(dpy_)));
  // Without this mode, drawing on the root window would be clipped wherever a child window covers
  // it.
  XSetSubwindowMode(dpy_, gc, IncludeInferiors);
  XDrawPoint(dpy_, DefaultRootWindow(dpy_), gc, 500, 300);
  XFreeGC(dpy_, gc);
  // The grabber has its own connection, so the point must be on the server's screen before the
  // next scan begins.
  XSync(dpy_, False);
  const std::vector<uint8_t> after = scan();
  // At 32 bits rows have no padding, so pixel (500, 300) starts at byte (300 * w + 500) * 4.
  EXPECT_EQ(std::vector<uint8_t>(after.begin() + (300 * w + 500) * 4, after.begin() + (300 * w + 501) * 4),
            (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0}));
  EXPECT_TRUE(after == test::ReferenceCaptureX11::Capture(dpy_, 32));

  // Drawing scattered over the screen between two scans: two places, then a dozen.
  for (int places : {2, 12}) {
    GC dots = XCreateGC(dpy_, DefaultRootWindow(dpy_), 0, nullptr);
    XSetSubwindowMode(dpy_, dots, IncludeInferiors);
    for (int i = 0; i < places; ++i) {
      // The factor is 2 and 3 in the first round and 12 to 23 in the second. The rectangle for i =
      // 0 lands on (3, 2) both times, so it needs a new colour in the second round to count as a
      // change.
      XSetForeground(dpy_, dots, static_cast<unsigned long>(0x102030 * (i + places)));
      // Steps 37 pixels right each time and spreads the rows over the height, so the changes lie
      // far apart: for two places at h = 768 the corners are (3, 2) and (40, 381). The 10 held
      // back keeps the last rectangle on the screen.
      XFillRectangle(dpy_, DefaultRootWindow(dpy_), dots, 37 * i + 3, (h - 10) * i / places + 2, 5, 3);
    }
    XFreeGC(dpy_, dots);
    XSync(dpy_, False);
    EXPECT_TRUE(scan() == test::ReferenceCaptureX11::Capture(dpy_, 32)) << places << " places";
  }

  // A window mapped over the root and drawn into.
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(dpy_, DefaultScreen(dpy_));
  const Window window = XCreateWindow(dpy_, DefaultRootWindow(dpy_), 10, 20, 100, 50, 0, CopyFromParent, InputOutput,
                                      CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(dpy_, window);
  XSync(dpy_, False);
  for (int attempt = 0; attempt < 100; ++attempt) {  // the map is drawn as the server gets to it
    const std::vector<uint8_t> image = scan();
    // Pixel (50, 30) lies inside the window, which covers x 10 to 109 and y 20 to 69. The gradient
    // there is 0x336699, so blue and green both at zero mean that the black window has appeared.
    if (image[(30 * w + 50) * 4] == 0 && image[(30 * w + 50) * 4 + 1] == 0) break;
    XSync(dpy_, False);
  }
  // Scanned afresh because the loop also ends after 100 tries without success; the checks below
  // then fail.
  const std::vector<uint8_t> mapped = scan();
  EXPECT_TRUE(mapped == test::ReferenceCaptureX11::Capture(dpy_, 32));
  EXPECT_EQ(mapped[(30 * w + 50) * 4 + 2], 0);
  XDestroyWindow(dpy_, window);
  XSync(dpy_, False);
}

TEST_F(ScreenGrabberX11Test, PointerPositionFollowsThePointer) {
  ScreenGrabberX11 grabber;
  const auto [w, h] = grabber.Open().Extent();
  const Window root = DefaultRootWindow(dpy_);
  for (auto [x, y] : {std::pair{123, 45}, std::pair{0, 0}, std::pair{w - 1, h - 1}}) {
    // With no source window and the root as destination, x and y are absolute positions. The last
    // pair tested is the bottom-right pixel of the screen.
    XWarpPointer(dpy_, None, root, 0, 0, 0, 0, x, y);
    XSync(dpy_, False);
    EXPECT_EQ(grabber.PointerPosition(), (Point{x, y}));
  }
}

TEST_F(ScreenGrabberX11Test, ThePrimaryOutputsCornerIsTheOrigin) {
  // Give the one output a smaller mode of its own and move it to (100, 50) of the screen.
  const Window root = DefaultRootWindow(dpy_);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(dpy_, root);
  if (!resources || resources->noutput < 1) GTEST_SKIP() << "no RandR outputs";
  // An array of one, as XRRSetCrtcConfig takes a list of outputs.
  RROutput outputs[1] = {resources->outputs[0]};
  XRROutputInfo* info = XRRGetOutputInfo(dpy_, resources, outputs[0]);
  ASSERT_NE(info, nullptr);
  // Copied out because info is freed on the next line.
  const RRCrtc crtcId = info->crtc;
  XRRFreeOutputInfo(info);
  if (crtcId == 0) GTEST_SKIP() << "the output has no CRTC";
  XRRCrtcInfo* crtc = XRRGetCrtcInfo(dpy_, resources, crtcId);
  ASSERT_NE(crtc, nullptr);
  const RRMode originalMode = crtc->mode;
  const Rotation rotation = crtc->rotation;
  XRRFreeCrtcInfo(crtc);

  const int outW = 640, outH = 480;
  char name[] = "quorvane-test-640x480";
  XRRModeInfo modeInfo{};
  modeInfo.width = outW;
  modeInfo.height = outH;
  modeInfo.dotClock = 25175000;
  modeInfo.hTotal = 800;
  modeInfo.vTotal = 525;
  modeInfo.name = name;
  // The length leaves out the terminating zero.
  modeInfo.nameLength = sizeof name - 1;
  const RRMode mode = XRRCreateMode(dpy_, root, &modeInfo);
  // A CRTC can drive an output only in a mode that the output lists, so the new mode is added
  // before the configuration is set.
  XRRAddOutputMode(dpy_, outputs[0], mode);
  const Status moved = XRRSetCrtcConfig(dpy_, resources, crtcId, CurrentTime, 100, 50, mode, rotation, outputs, 1);
  XRRSetOutputPrimary(dpy_, root, outputs[0]);
  XSync(dpy_, False);
  // Undoes the change when the test body is left by any route, including a skip or a failed
  // assertion, so later tests on this server find the output as it was. It is set up before the
  // result in moved is looked at, since the mode exists by then even if the move was refused.
  struct Restore {
    std::function<void()> undo;
    ~Restore() { undo(); }
  } restore{[&] {
    XRRSetOutputPrimary(dpy_, root, 0);
    // The old mode goes back first because the server refuses to remove a mode that is in use.
    // Only then can the new one be taken off the output and destroyed, and resources is freed last
    // because this call still needs it.
    XRRSetCrtcConfig(dpy_, resources, crtcId, CurrentTime, 0, 0, originalMode, rotation, outputs, 1);
    XRRDeleteOutputMode(dpy_, outputs[0], mode);
    XRRDestroyMode(dpy_, mode);
    XSync(dpy_, False);
    XRRFreeScreenResources(resources);
  }};
  if (moved != RRSetConfigSuccess) GTEST_SKIP() << "this server cannot move its output";

  test::RootPainterX11::Paint(dpy_, test::GradientPattern);
  ScreenGrabberX11 grabber;
  const Rect primary = grabber.Open();
  EXPECT_EQ(primary, (Rect{100, 50, outW, outH}));
  const int32_t w = primary.Width;

  // Grabs and the pointer are in the root window's coordinates.
  const std::vector<uint8_t> reference = test::ReferenceCaptureX11::Capture(dpy_, 32);
  const int rootWidth = DisplayWidth(dpy_, DefaultScreen(dpy_));
  const std::vector<uint8_t> band = Grab(grabber, Rect{100, 50, w, 3}, 32);
  for (int row = 0; row < 3; ++row) {
    // The reference covers the whole root, so its rows are rootWidth pixels apart and the band's
    // first pixel is at column 100 of row 50. The band's own rows are only w pixels apart.
    const auto from = reference.begin() + ((50 + row) * rootWidth + 100) * 4;
    EXPECT_TRUE(std::equal(from, from + w * 4, band.begin() + row * w * 4)) << "row " << row;
  }

  // (The server keeps the pointer on its outputs, so positions off this one cannot be made here.)
  for (auto [x, y] : {std::pair{150, 60}, std::pair{100, 50}, std::pair{100 + outW - 1, 50 + outH - 1}}) {
    XWarpPointer(dpy_, None, root, 0, 0, 0, 0, x, y);
    XSync(dpy_, False);
    EXPECT_EQ(grabber.PointerPosition(), (Point{x, y}));
  }
}

// Stands outside the fixture, whose SetUp skips exactly the screens this test needs.
TEST(ScreenGrabberX11Refusal, AScreenThatIsNotTrueColorIsRefusedClearly) {
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  const bool trueColor = DefaultVisual(dpy, DefaultScreen(dpy))->c_class == TrueColor;
  // Closed before the skip, so both ways out leave no connection open.
  XCloseDisplay(dpy);
  if (trueColor) GTEST_SKIP() << "needs a screen that is not TrueColor (e.g. depth 8)";
  ScreenGrabberX11 grabber;
  try {
    grabber.Open();
    FAIL() << "an 8-bit PseudoColor screen was accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("only TrueColor screens of depth 16, 24 or 32"), std::string::npos)
        << e.what();
  }
}

TEST(ScreenGrabberX11Open, AMissingDisplayIsAClearError) {
  try {
    // The constructor itself must throw, before any call to Open, and its message must name the
    // display that was asked for.
    ScreenGrabberX11 grabber(":987654");
    FAIL() << "opened a display that does not exist";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(":987654"), std::string::npos) << e.what();
  }
}

TEST_F(ScreenGrabberX11Test, TheServersMonitorsAreListedFromOne) {
  ScreenGrabberX11 grabber;
  const Rect primary = grabber.Open();
  const std::vector<Monitor> monitors = grabber.Monitors();
  // An empty list is taken to mean that the server cannot report monitors, not as a failure.
  if (monitors.empty()) GTEST_SKIP() << "the server lists no RandR 1.5 monitors";
  ASSERT_EQ(monitors.size(), 1u) << "Xvfb has one output";
  EXPECT_EQ(monitors[0].Index, 1);
  EXPECT_FALSE(monitors[0].Name.empty());
  EXPECT_EQ(monitors[0].Bounds, primary);
}

TEST_F(ScreenGrabberX11Test, AWindowsFrameIsItsTopLevelAncestorOnTheRootAndNothingOnceGone) {
  // A frame as a window manager makes one, with the client inside it.
  const Window root = DefaultRootWindow(dpy_);
  // The 3-pixel border lies outside the 120 x 90 interior, so the frame measures 120 + 2 * 3 by 90
  // + 2 * 3, or 126 x 96, with (50, 40) as the border's outer corner.
  const Window frame = XCreateSimpleWindow(dpy_, root, 50, 40, 120, 90, 3, 0, 0);
  const Window client = XCreateSimpleWindow(dpy_, frame, 0, 20, 120, 70, 0, 0, 0);
  XMapWindow(dpy_, client);
  XMapWindow(dpy_, frame);
  XSync(dpy_, False);
  ScreenGrabberX11 grabber;
  grabber.Open();
  EXPECT_EQ(grabber.WindowFrame(client), (Rect{50, 40, 126, 96}));
  EXPECT_EQ(grabber.WindowFrame(frame), (Rect{50, 40, 126, 96}));
  XMoveWindow(dpy_, frame, -20, 300);
  XSync(dpy_, False);
  // The position is reported as it is, negative and partly off the root, without clipping.
  EXPECT_EQ(grabber.WindowFrame(client), (Rect{-20, 300, 126, 96}));
  // Destroying the frame destroys the client inside it too, so both ids are now invalid and must
  // give nullopt instead of an X error that ends the program.
  XDestroyWindow(dpy_, frame);
  XSync(dpy_, False);
  EXPECT_EQ(grabber.WindowFrame(client), std::nullopt);
  EXPECT_EQ(grabber.WindowFrame(frame), std::nullopt);
  EXPECT_EQ(grabber.WindowFrame(0), std::nullopt);
  // The connection lives on after the errors.
  EXPECT_EQ(grabber.Open().Extent(), (Size{width_, height_}));
}

TEST_F(ScreenGrabberX11Test, ScansSnapshotTheRecordedAreaOnlyAndWhatLiesOffTheRootIsBlack) {
  test::RootPainterX11::Paint(dpy_, PrimaryPattern);
  for (auto mode : {ScreenGrabberX11::GrabMode::TickSnapshot, ScreenGrabberX11::GrabMode::RowGrabs}) {
    ScreenGrabberX11 grabber(nullptr, mode);
    grabber.Open();
    for (int bits : {32, 8}) {
      SCOPED_TRACE(std::to_string(bits) + " bits, mode " + std::to_string(static_cast<int>(mode)));
      const std::vector<uint8_t> reference = test::ReferenceCaptureX11::Capture(dpy_, bits);
      // The area is set before BeginScan, so the scan knows which part of the screen it has to
      // cover.
      auto scan = [&](const Rect& area) {
        grabber.SetRecordedArea(area);
        grabber.BeginScan();
        std::vector<uint8_t> image = Grab(grabber, area, bits);
        grabber.EndScan();
        return image;
      };
      // The left edge, 101, is not a multiple of four, so at 8 bits the area starts in the middle
      // of a 32-bit word of the full row.
      const Rect inside{101, 61, 72, 50};
      EXPECT_EQ(scan(inside), CropOf(reference, width_, inside, bits));
      EXPECT_TRUE(grabber.UsesSharedMemory());
      // Moved, with nothing drawn: the new place is fetched, not the old one kept.
      const Rect moved{300, 200, 72, 50};
      EXPECT_EQ(scan(moved), CropOf(reference, width_, moved, bits));

      // Over the bottom-right corner: the root's part as it is, the rest black.
      const Rect corner{width_ - 40, height_ - 24, 72, 50};
      const std::vector<uint8_t> image = scan(corner);
      const size_t stride = RowStride(72 * bits);
      for (int r = 0; r < 50; ++r) {
        for (int x = 0; x < 72; ++x) {
          // Inside the root the expected cell is found from root coordinates, not from the
          // position within the grab. Cell 0 is black, which is value 0 at both depths.
          const uint32_t expected = r < 24 && x < 40
                                        ? ExpectedPrimary(PrimaryCell(width_ - 40 + x, height_ - 24 + r), bits)
                                        : ExpectedPrimary(0, bits);
          ASSERT_EQ(PixelAt(image.data() + r * stride, x, bits), expected) << "row " << r << ", column " << x;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorvane
