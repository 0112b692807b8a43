// The scan runs on every tick: once its packet has grown, it must not touch the heap at all.
// This binary counts every allocation through a replaced global operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "capture/ScreenCapture.h"
#include "support/FakeScreen.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t n) {
  ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace quorvane {
namespace {

TEST(ScanScreen, AllocatesNothingPerTick) {
  test::FakeScreen screen(200, 120);
  ScreenCapture capture(screen);
  capture.Prepare(32, true);
  std::vector<uint8_t> packet;
  packet.reserve(capture.MaxPacketSize());
  const long before = allocations.load();
  for (int tick = 0; tick < 40; ++tick) {
    screen.FillRect(tick, tick, 50, 40, 0x010203u * uint32_t(tick + 1));
    capture.Scan(packet);
  }
  EXPECT_EQ(allocations.load() - before, 0);
}

}  // namespace
}  // namespace quorvane
