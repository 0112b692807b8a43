// The web player's session on its own (built natively): whatever order frames are asked for in,
// from the kept screens or not, the picture is the screen rebuilt from the first frame with the
// marks the desktop player lays at that moment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "format/RecordingBuilder.h"
#include "platform/web/PlayerSessionWeb.h"
#include "player/RgbConverter.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

constexpr int32_t W = 96, H = 64, Frames = 240;

std::string WriteScene(int32_t bits) {
  testing::RecordingBuilder rec(W, H, bits);
  const int32_t word = 32 / bits;  // a block's left edge lies on a 32-bit word
  std::mt19937 random(7);
  for (int32_t f = 0; f < Frames; ++f) {
    testing::Bytes packet;
    if (f == 0) {
      packet = rec.PaintRegion({0, 0, W, H}, 1);
    } else if (f % 11 != 0) {  // now and then a frame without change
      const int32_t left = static_cast<int32_t>(random() % (W / word - 1)) * word;
      const int32_t top = static_cast<int32_t>(random() % (H - 8));
      const int32_t right = std::min(W, left + 8 + static_cast<int32_t>(random() % 40));
      const int32_t bottom = std::min(H, top + 1 + static_cast<int32_t>(random() % 30));
      packet = rec.PaintRegion({left, top, right, bottom}, static_cast<uint32_t>(f));
    }
    const uint8_t click = f % 7 == 3 ? static_cast<uint8_t>(1 + f % 2) : 0;
    rec.AddFrame(packet, (f * 5) % (W + 20) - 10, (f * 3) % H, click);
  }
  const std::string path =
      (fs::temp_directory_path() / ("quorvane-session-" + std::to_string(::getpid()) + "-" + std::to_string(bits)))
          .string();
  testing::WriteFile(path, rec.Finished(Frames * 100));
  return path;
}

// The desktop player's picture at frame n, paused there, as RGBA bytes.
std::vector<uint32_t> Expected(const RecordingReader& reader, const PlaybackSchedule& schedule, size_t n) {
  const RgbConverter converter(reader.BitsPerPixel(), reader.ColourTable());
  std::vector<uint32_t> rgb = converter.Convert(reader.RebuildAt(n));
  PointerOverlay overlay;
  for (size_t i = 0; i <= n; ++i) overlay.FrameShown(reader.Frames()[i], schedule.FrameTimeMs(i));
  for (const PointerOverlay::Mark& m : overlay.MarksAt(schedule.FrameTimeMs(n), &reader.Frames()[n]))
    PointerOverlay::Paint(m, 1.0, rgb.data(), W, H, W);
  for (uint32_t& v : rgb) v = 0xFF000000u | (v & 0xFF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;
  return rgb;
}

std::vector<uint32_t> Shown(PlayerSessionWeb& session, size_t n) {
  int32_t dirty[4];
  session.ShowAt(session.Schedule().FrameTimeMs(n), dirty);
  std::vector<uint32_t> out(static_cast<size_t>(W) * H);
  std::memcpy(out.data(), session.Rgba(), out.size() * 4);
  return out;
}

class PlayerSessionWebTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(PlayerSessionWebTest, EveryFrameInAnyOrderIsTheDesktopPlayersPicture) {
  const std::string path = WriteScene(GetParam());
  {
    // A budget of a few screens, so that the store thins itself out on the way.
    PlayerSessionWeb session(path, 6 * static_cast<size_t>(W) * H * 4);
    std::vector<size_t> order(Frames);
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    // Before the index, half way through it, and with it complete.
    size_t asked = 0;
    for (int stage = 0; stage < 3; ++stage) {
      if (stage == 1)
        for (int i = 0; i < 20; ++i) session.IndexStep(int64_t{W} * H * 4);
      if (stage == 2)
        while (session.IndexStep(int64_t{1} << 30)) {
        }
      for (size_t k = 0; k < 80; ++k, ++asked) {
        const size_t n = order[asked % order.size()];
        const std::vector<uint32_t> shown = Shown(session, n),
                                    expected = Expected(session.Reader(), session.Schedule(), n);
        size_t differing = 0, firstAt = 0;
        for (size_t i = 0; i < shown.size(); ++i)
          if (shown[i] != expected[i] && !differing++) firstAt = i;
        ASSERT_EQ(differing, 0u) << "frame " << n << ", stage " << stage << ": first at x " << firstAt % W << ", y "
                                 << firstAt / W << " " << std::hex << shown[firstAt] << " for " << expected[firstAt];
        ASSERT_EQ(session.FrameShown(), static_cast<int64_t>(n));
      }
    }
    EXPECT_GT(session.Snapshots().Count(), 1u);
    EXPECT_LE(session.Snapshots().Bytes(), 6u * W * H * 4);
    EXPECT_EQ(session.Problem(), "");
  }
  if (!HasFailure()) fs::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Depths, PlayerSessionWebTest, ::testing::Values(4, 8, 16, 32));

}  // namespace
}  // namespace quorvane
