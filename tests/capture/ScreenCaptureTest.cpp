/*
 * Runs ScreenCapture over a FakeScreen and checks its packets, reference image and bitmap header
 * against exact values. Scanner keeps a screen and a prepared capture together: a test paints the
 * screen and calls Scan, and Blocks cuts the resulting packet into rectangles with their rows. A
 * scan compares every 17th row, starting from a phase that moves on by 3 each time, so what a test
 * may expect depends on how many scans came before. The reference starts as zeros, equal to a
 * black screen, so only painted pixels count as changes.
 */
#include "capture/ScreenCapture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "format/RegionBlock.h"
#include "support/FakeScreen.h"
#include "util/ByteOrder.h"
#include "util/RowStride.h"

namespace quorvane {
namespace {

using test::FakeScreen;

struct Block {
  RegionBlock rect;
  std::vector<uint8_t> rows;
};

// Walks the packet from head to head. The length of a block's rows is worked out from its
// rectangle and the depth: 14 pixels at 4 bits are 56 bits, padded to 8 bytes a row. The caller
// must therefore pass the depth the packet was scanned at. An empty packet gives no blocks.
std::vector<Block> Blocks(const std::vector<uint8_t>& packet, int32_t bits) {
  std::vector<Block> out;
  size_t at = 0;
  while (at < packet.size()) {
    Block b;
    b.rect = RegionBlock::Decode(packet.data() + at);
    at += RegionBlock::HeadSize;
    const size_t n = size_t(RowStride((b.rect.Right - b.rect.Left) * bits)) * (b.rect.Bottom - b.rect.Top);
    b.rows.assign(packet.begin() + at, packet.begin() + at + n);
    at += n;
    out.push_back(b);
  }
  // Heads and rows must fill the packet exactly, with no bytes left over and none missing.
  EXPECT_EQ(at, packet.size());
  return out;
}

// The capture goes on reading the screen it was given, and members are built in the order they are
// declared, so `screen` has to stay above `capture`.
struct Scanner {
  Scanner(int32_t w, int32_t h, int32_t bits) : screen(w, h), capture(screen) { capture.Prepare(bits, true); }
  std::vector<Block> Scan() {
    pointer = capture.Scan(packet);
    return Blocks(packet, capture.Format().BitsPerPixel);
  }
  // Unchanged ticks until the next scan starts at `phase`.
  void RunTo(int32_t phase) {
    // Steps of 3 modulo 17 pass through all 17 phases, so 17 scans reach any of them. When the
    // phase is already right, nothing is scanned. The screen must still equal the reference here,
    // since each scan on the way is expected to be empty.
    for (int i = 0; i < 17 && capture.ScanPhase() != phase; ++i) EXPECT_TRUE(Scan().empty());
    ASSERT_EQ(capture.ScanPhase(), phase);
  }
  FakeScreen screen;
  ScreenCapture capture;
  // Overwritten by the next scan; Blocks copies the rows out, so blocks from an earlier scan stay
  // usable.
  std::vector<uint8_t> packet;
  Point pointer;
};

void ExpectRect(const RegionBlock& r, int32_t l, int32_t t, int32_t rt, int32_t b) {
  EXPECT_EQ(r.Left, l);
  EXPECT_EQ(r.Top, t);
  EXPECT_EQ(r.Right, rt);
  EXPECT_EQ(r.Bottom, b);
}

TEST(CaptureFormat, FollowsTheDepthAndWidth) {
  // The stride is the row's bits rounded up to whole 32-bit words: 1366 pixels at 4 bits are 5464
  // bits, so 171 words or 684 bytes. The header is 40 bytes plus 4 for each palette colour: 40 +
  // 16 * 4 = 104 at 4 bits and 40 + 256 * 4 = 1064 at 8.
  const struct {
    int32_t width, bits, ppw, stride, header;
  } cases[] = {
      {1024, 4, 8, 512, 104}, {1024, 8, 4, 1024, 1064}, {1024, 16, 2, 2048, 40}, {1024, 32, 1, 4096, 40},
      {1366, 4, 8, 684, 104}, {1366, 8, 4, 1368, 1064}, {1366, 16, 2, 2732, 40}, {1366, 32, 1, 5464, 40},
  };
  for (const auto& c : cases) {
    FakeScreen screen(c.width, 768);
    ScreenCapture capture(screen);
    capture.Prepare(c.bits, true);
    const CaptureFormat& f = capture.Format();
    SCOPED_TRACE(testing::Message() << c.width << " px at " << c.bits << " bits");
    EXPECT_EQ(f.PixelsPerWord, c.ppw);
    EXPECT_EQ(f.Stride, c.stride);
    EXPECT_EQ(f.ImageSize, c.stride * 768);
    EXPECT_EQ(f.HeaderSize, c.header);
    EXPECT_TRUE(f.CaptureLayeredWindows);
    EXPECT_EQ(capture.DibHeader().size(), size_t(c.header));
    EXPECT_EQ(capture.ReferenceImage().size(), size_t(c.stride) * 768);
    EXPECT_EQ(capture.RowBuffer().size(), size_t(c.stride));
    const uint8_t* h = capture.DibHeader().data();
    EXPECT_EQ(le::GetU32(h), 40u);
    EXPECT_EQ(le::GetI32(h + 4), c.width);
    EXPECT_EQ(le::GetI32(h + 8), -768);
    EXPECT_EQ(le::GetU16(h + 12), 1);
    EXPECT_EQ(le::GetU16(h + 14), c.bits);
    for (int off = 16; off < 40; ++off) EXPECT_EQ(h[off], 0) << off;
    // Depths without a palette must not ask for one. The count is compared before the test makes
    // its own query below.
    EXPECT_EQ(screen.paletteQueries, c.bits <= 8 ? 1 : 0);
    if (c.bits <= 8) {  // the table the palette query gave is stored as it came
      uint8_t table[1024];
      screen.QueryPalette(c.bits, table);
      EXPECT_EQ(0, std::memcmp(h + 40, table, 4u << c.bits));
    }
  }
}

TEST(CaptureFormat, ANewStartReplacesTheBuffersAndResetsThePhase) {
  Scanner s(64, 40, 32);
  s.screen.Fill(0x123456);
  s.Scan();
  ASSERT_EQ(s.capture.ScanPhase(), 3);
  s.capture.Prepare(4, true);
  EXPECT_EQ(s.screen.opens, 2);  // every start opens the screen anew
  EXPECT_EQ(s.capture.Area(), (Rect{0, 0, 64, 40}));
  EXPECT_EQ(s.capture.ScanPhase(), 0);
  EXPECT_EQ(s.capture.Format().Stride, 32);
  // The screen is still filled, but the new reference is zero until the next scan: nothing of the
  // 32-bit picture is carried into the 4-bit one.
  EXPECT_EQ(s.capture.ReferenceImage(), std::vector<uint8_t>(32 * 40, 0));
}

TEST(CaptureFormat, TheBitmapHeaderDescribesTheWholeScreenTopDown) {
  Scanner s(64, 40, 32);
  // Row 0 is sampled at phase 0, so this change makes the scan copy a band as well as compare
  // rows.
  s.screen.FillRect(0, 0, 10, 3, 0xFFFFFF);
  s.Scan();  // grabs of single rows and bands leave it alone
  EXPECT_EQ(le::GetI32(s.capture.DibHeader().data() + 4), 64);
  EXPECT_EQ(le::GetI32(s.capture.DibHeader().data() + 8), -40);
}

TEST(ScanScreen, AnUnchangedScreenGivesAnEmptyPacketAndAdvancesThePhase) {
  Scanner s(64, 100, 32);  // all black, like the zeroed reference
  // The phase after each scan is (phase + 3) % 17. All 17 values occur once before 0 returns, so
  // no row waits longer than 17 scans to be compared.
  const int32_t phases[] = {3, 6, 9, 12, 15, 1, 4, 7, 10, 13, 16, 2, 5, 8, 11, 14, 0};
  for (int32_t p : phases) {
    EXPECT_TRUE(s.Scan().empty());
    EXPECT_EQ(s.capture.ScanPhase(), p);
  }
}

TEST(ScanScreen, SamplesThePointerEveryTick) {
  Scanner s(64, 40, 32);
  s.screen.SetCursor(-20, 5000);  // another monitor: recorded as it is
  s.Scan();
  EXPECT_EQ(s.pointer, (Point{-20, 5000}));
}

TEST(ScanScreen, TheFirstTickOverAFullScreenIsOneBand) {
  Scanner s(100, 768, 32);
  s.screen.Fill(0x808080);
  // Every sampled row differs, so the bands around them join into one, and its end, 765 + 17, is
  // cut to 768.
  auto blocks = s.Scan();
  ASSERT_EQ(blocks.size(), 1u);
  ExpectRect(blocks[0].rect, 0, 0, 100, 768);
  EXPECT_EQ(s.capture.ReferenceImage(), s.screen.Image(32));
}

TEST(ScanScreen, BandGeometry) {
  const int32_t W = 64;
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> changed;  // pixels, at 32 bits
    std::vector<RegionBlock> expected;
  };
  // A changed sample at row r claims rows r - 17 to r + 17, and a changed word k claims words k -
  // 1 up to, but not including, k + 4, all cut to the screen. Pixel 10 in row 17 gives columns 9
  // to 14 and rows 0 to 34. Word 12 is then already covered, while word 14 moves the right edge to
  // 18. At 32 bits a word is one pixel.
  const Case cases[] = {
      {"first word of a row", {{0, 17}}, {{0, 0, 4, 34}}},
      {"last word of a row", {{W - 1, 17}}, {{W - 2, 0, W, 34}}},
      {"words k and k+2: k+2 unseen", {{10, 17}, {12, 17}}, {{9, 0, 14, 34}}},
      {"words k and k+4", {{10, 17}, {14, 17}}, {{9, 0, 18, 34}}},
      {"two far apart in one row span one block", {{2, 34}, {50, 34}}, {{1, 17, 54, 51}}},
      {"a band grows over consecutive samples", {{20, 17}, {30, 34}, {5, 51}}, {{4, 0, 34, 68}}},
      {"one unchanged sample splits two areas", {{20, 17}, {20, 51}}, {{19, 0, 24, 34}, {19, 34, 24, 68}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scanner s(W, 200, 32);
    for (auto [x, y] : c.changed) s.screen.Set(x, y, 0xFFFFFF);
    auto blocks = s.Scan();
    ASSERT_EQ(blocks.size(), c.expected.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
      const RegionBlock& e = c.expected[i];
      ExpectRect(blocks[i].rect, e.Left, e.Top, e.Right, e.Bottom);
      // The block carries the screen's rows and the reference now holds them.
      FakeScreen& scr = s.screen;
      // The screen has not been painted since the scan, so grabbing the same rectangle again gives
      // the bytes the block should hold.
      std::vector<uint8_t> grab(size_t(RowStride((e.Right - e.Left) * 32)) * (e.Bottom - e.Top));
      scr.GrabRect(Rect::FromEdges(e.Left, e.Top, e.Right, e.Bottom), 32, grab.data(), false);
      EXPECT_EQ(blocks[i].rows, grab);
    }
    EXPECT_EQ(s.capture.ReferenceImage(), s.screen.Image(32));
  }
}

TEST(ScanScreen, TheBottomBandOfA768RowScreenIsClamped) {
  Scanner s(32, 768, 32);
  // Row 765 is 45 * 17 and so is sampled at phase 0; the band would run from 748 to 782 but ends
  // with the screen.
  s.screen.FillRect(0, 765, 32, 3, 0x00FF00);  // rows 765..767
  auto blocks = s.Scan();
  ASSERT_EQ(blocks.size(), 1u);
  ExpectRect(blocks[0].rect, 0, 748, 32, 768);
  EXPECT_EQ(s.capture.ReferenceImage(), s.screen.Image(32));
}

TEST(ScanScreen, AChangeInRow5IsFirstSeen13TicksLater) {
  Scanner s(32, 100, 32);
  s.screen.Set(7, 5, 0xFF0000);
  // Thirteen steps of 3 make 39, which is 5 modulo 17, so the fourteenth scan is the first to
  // start at row 5.
  for (int tick = 0; tick < 13; ++tick) ASSERT_TRUE(s.Scan().empty()) << "tick " << tick;
  EXPECT_EQ(s.capture.ScanPhase(), 5);
  auto blocks = s.Scan();
  ASSERT_EQ(blocks.size(), 1u);
  ExpectRect(blocks[0].rect, 6, 0, 11, 22);
}

TEST(ScanScreen, A4BitRowOf1366PixelsEndsWithItsPadBits) {
  Scanner s(1366, 40, 4);
  s.RunTo(0);
  s.screen.Set(1365, 17, 0x010101);  // index 3 in the last word, which holds 6 pixels and 8 pad bits
  auto blocks = s.Scan();
  ASSERT_EQ(blocks.size(), 1u);
  // Pixel 1365 lies in the word that starts at 1360. One word of margin on the left gives 1352;
  // the right edge is cut to the picture's width, not to the end of the word.
  ExpectRect(blocks[0].rect, 1352, 0, 1366, 34);
  EXPECT_EQ(blocks[0].rows.size(), size_t(8) * 34);  // 14 pixels: two words
  EXPECT_EQ(s.capture.ReferenceImage(), s.screen.Image(4));
}

TEST(ScanScreen, EveryDepthConvergesOnTheScreenWithin17Ticks) {
  for (int32_t bits : {4, 8, 16, 32}) {
    SCOPED_TRACE(bits);
    Scanner s(101, 90, bits);
    for (int32_t y = 0; y < 90; ++y)
      for (int32_t x = 0; x < 101; ++x) s.screen.Set(x, y, uint32_t(x * 2654435761u ^ y * 40503u) & 0xFFFFFF);
    for (int i = 0; i < 17; ++i) s.Scan();
    EXPECT_EQ(s.capture.ReferenceImage(), s.screen.Image(bits));
    // Only rows 30 to 32 change, and the phase is back at 0, whose samples 17 and 34 miss them.
    // Row 32 comes up at phase 15, in the sixth scan, and its band covers all three.
    s.screen.FillRect(30, 30, 20, 3, 0x0000FF);
    for (int i = 0; i < 17; ++i) s.Scan();
    EXPECT_EQ(s.capture.ReferenceImage(), s.screen.Image(bits));
  }
}

TEST(ScanScreen, GrabsWithTheRecordingsLayeredWindowsChoice) {
  // Both values are tried, so a fixed choice inside the capture could not pass.
  for (bool layered : {true, false}) {
    FakeScreen screen(32, 20);
    ScreenCapture capture(screen);
    capture.Prepare(32, layered);
    std::vector<uint8_t> packet;
    capture.Scan(packet);
    EXPECT_EQ(screen.lastLayered, layered);
  }
}

// Both refusals come from Prepare, not from the constructor. The exception types are unrelated
// below std::exception, so a caller can tell a screen without area from a depth that is not
// supported.
TEST(ScanScreen, AnUnusableScreenOrDepthIsRefused) {
  FakeScreen empty(0, 0);
  ScreenCapture capture(empty);
  EXPECT_THROW(capture.Prepare(32, true), std::runtime_error);
  FakeScreen screen(10, 10);
  ScreenCapture capture2(screen);
  EXPECT_THROW(capture2.Prepare(24, true), std::invalid_argument);
}

}  // namespace
}  // namespace quorvane
