// The picture a player window shows, without a window: what Advance() converts, going forwards,
// back, and into a damaged frame.
#include "player/PlaybackPicture.h"

#include <gtest/gtest.h>

#include "format/RecordingBuilder.h"
#include "support/TempDir.h"

namespace quorvane {
namespace {

using testing::Bytes;
using testing::RecordingBuilder;
using testing::WriteFile;

constexpr int32_t W = 96, H = 64;

RecordingBuilder Scene() {
  RecordingBuilder rec(W, H, 16);
  rec.AddFrame(rec.PaintRegion({0, 0, W, H}, 1), 5, 5);
  rec.AddFrame(rec.PaintRegion({10, 20, 40, 30}, 2), 6, 6);
  rec.AddFrame({}, 7, 7);
  rec.AddFrame(rec.PaintRegion({50, 0, W, 10}, 3), 8, 8);
  return rec;
}

std::vector<uint32_t> Expected(const RecordingReader& r, size_t frame) {
  return RgbConverter(r.BitsPerPixel(), r.ColourTable()).Convert(r.RebuildAt(frame));
}

TEST(PlaybackPicture, KeepsThePictureAtTheDueFrameForwardsAndBack) {
  test::TempDir dir;
  WriteFile(dir / "scene.rec", Scene().Finished(400));
  const RecordingReader r = RecordingReader::Open(dir / "scene.rec", 0);
  const PlaybackSchedule schedule(r.Frames().size(), 100);
  PointerOverlay overlay;
  std::vector<uint32_t> pixels(W * H, 0xDEADBEEF);
  PlaybackPicture picture(r, schedule, overlay, pixels.data(), W);

  struct Step {
    int64_t positionMs;
    size_t frame;
    bool whole;
    size_t regions;
  };
  const Step steps[] = {
      {0, 0, true, 0},      // the first picture is converted whole
      {150, 1, false, 1},   // then only what a frame changed
      {250, 2, false, 0},   // an empty packet changes nothing
      {399, 3, false, 1},   //
      {9999, 3, false, 0},  // past the end the last frame stays
      {120, 1, true, 0},    // back in time: rebuilt from the first frame
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.positionMs);
    picture.Advance(s.positionMs);
    EXPECT_EQ(picture.FramesApplied(), s.frame + 1);
    EXPECT_EQ(picture.WholePictureChanged(), s.whole);
    EXPECT_EQ(picture.ChangedRegions().size(), s.regions);
    EXPECT_EQ(picture.FrameOnScreen(), &r.Frames()[s.frame]);
    EXPECT_EQ(pixels, Expected(r, s.frame));
  }
}

TEST(PlaybackPicture, ADamagedFrameEndsPlaybackAtTheOneBeforeAndTheTitleSaysSo) {
  RecordingBuilder rec = Scene();
  rec.AddRaw(Bytes{1, 2, 3, 4}, 9, 9);  // not a zlib stream
  rec.AddFrame(rec.PaintRegion({0, 0, 8, 8}, 4));
  test::TempDir dir;
  WriteFile(dir / "damaged.rec", rec.Finished(600));
  const RecordingReader r = RecordingReader::Open(dir / "damaged.rec", 0);
  const PlaybackSchedule schedule(r.Frames().size(), 100);
  PlaybackController controller(schedule);
  PointerOverlay overlay;
  std::vector<uint32_t> pixels(W * H);
  PlaybackPicture picture(r, schedule, overlay, pixels.data(), W);

  EXPECT_EQ(picture.FrameOnScreen(), nullptr);
  picture.Advance(599);
  EXPECT_EQ(picture.FramesApplied(), 4u);
  EXPECT_EQ(picture.PlayableFrames(), 4u);
  EXPECT_EQ(pixels, Expected(r, 3));
  const std::string title = picture.Title("damaged.rec", 599, controller);
  EXPECT_EQ(title.rfind("Quorvane - damaged.rec - 00:00:00 / 00:00:00", 0), 0u) << title;
  EXPECT_NE(title.find(" - damaged after frame 4"), std::string::npos) << title;
}

}  // namespace
}  // namespace quorvane
