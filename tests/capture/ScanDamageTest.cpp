// A source that reports damage spares the scanner its grabs of rows known to be unchanged, and
// the frames stay byte for byte those of a full scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "capture/ScreenCapture.h"
#include "support/FakeScreen.h"

namespace quorvane {
namespace {

using test::FakeScreen;

// Reports the rows painted since the previous scan, as a screen cast's damage does; on the ticks
// the test asks for it, says it cannot tell (a frame without damage).
class DamagedFakeScreen final : public FakeScreen {
 public:
  DamagedFakeScreen(int32_t w, int32_t h) : FakeScreen(w, h), width_(w), damaged_(size_t(h), 0) {}
  void Paint(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) {
    FillRect(x, y, w, h, rgb);
    std::fill(damaged_.begin() + y, damaged_.begin() + y + h, 1);
  }
  bool MarkChangedRows(uint8_t* marks, const Rect& area) override {
    EXPECT_EQ(area, (Rect{0, 0, width_, int32_t(damaged_.size())}));
    const bool known = !cannotTell;
    for (int32_t r = 0; r < area.Height; ++r)
      if (damaged_[size_t(area.Top + r)]) marks[r] = 1;
    std::fill(damaged_.begin(), damaged_.end(), 0);
    return known;
  }
  bool cannotTell = false;

 private:
  int32_t width_;
  std::vector<uint8_t> damaged_;
};

TEST(ScanDamage, FramesEqualThoseOfAFullScanWithFewerGrabs) {
  constexpr int32_t W = 200, H = 150;
  for (const int32_t bits : {32, 16, 8, 4}) {
    SCOPED_TRACE(bits);
    FakeScreen plain(W, H);
    DamagedFakeScreen damaged(W, H);
    ScreenCapture full(plain), hinted(damaged);
    full.Prepare(bits, true);
    hinted.Prepare(bits, true);
    auto paint = [&](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) {
      plain.FillRect(x, y, w, h, rgb);
      damaged.Paint(x, y, w, h, rgb);
    };
    paint(0, 0, W, H, 0x336699);
    std::vector<uint8_t> fullPacket, hintedPacket;
    for (int tick = 0; tick < 80; ++tick) {
      SCOPED_TRACE(tick);
      // A square that moves (its old place painted over), a pixel in a row no sample sees for
      // many ticks, a whole new screen, the same colour painted again, and ticks on which the
      // source cannot tell.
      const int32_t sx = (tick * 7) % (W - 20), sy = (tick * 5) % (H - 20);
      if (tick > 0) paint((tick - 1) * 7 % (W - 20), (tick - 1) * 5 % (H - 20), 20, 20, 0x336699);
      paint(sx, sy, 20, 20, 0xCC3300);
      if (tick == 10) paint(57, 5, 1, 1, 0xFFFFFF);
      if (tick == 40) paint(0, 0, W, H, 0x102030);
      if (tick == 50) paint(0, 100, W, 10, 0x102030);
      damaged.cannotTell = tick == 60 || tick == 61;
      full.Scan(fullPacket);
      hinted.Scan(hintedPacket);
      ASSERT_EQ(hintedPacket, fullPacket);
    }
    EXPECT_EQ(hinted.ReferenceImage(), full.ReferenceImage());
    EXPECT_EQ(hinted.ReferenceImage(), plain.Image(bits));
    EXPECT_LT(damaged.grabs, plain.grabs);
    // A still screen: once each row has been compared equal, a scan grabs nothing at all.
    for (int tick = 0; tick < 17; ++tick) {
      full.Scan(fullPacket);
      hinted.Scan(hintedPacket);
      ASSERT_EQ(hintedPacket, fullPacket);
    }
    const int before = damaged.grabs;
    for (int tick = 0; tick < 5; ++tick) {
      hinted.Scan(hintedPacket);
      EXPECT_TRUE(hintedPacket.empty());
    }
    EXPECT_EQ(damaged.grabs, before);
  }
}

}  // namespace
}  // namespace quorvane
