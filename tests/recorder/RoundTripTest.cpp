// What the recorder writes, the reader rebuilds: at every frame the rebuilt screen is the
// recorder's reference image, and once the screen has stood still for 17 ticks it is the screen.
#include <gtest/gtest.h>

#include "format/RecordingReader.h"
#include "recorder/Recorder.h"
#include "support/FakePlayerStub.h"
#include "support/FakeScreen.h"
#include "support/FakeTickClock.h"
#include "support/TempDir.h"

namespace quorvane {
namespace {

struct SilentHost : RecorderListener {};

void PaintScene(test::FakeScreen& screen, int step) {
  screen.Fill(0x203040);
  screen.FillRect(5 + step * 7 % 90, 10 + step * 3 % 50, 23, 17, 0xFFCC00);  // a moving box
  screen.FillRect(0, 70, 10 + step % 60, 2, 0x00FF7F);                       // a growing line
  for (int i = 0; i < 12; ++i) screen.Set((step * 31 + i * 13) % 131, (i * 29) % 97, 0xFFFFFF - uint32_t(i));
}

TEST(RoundTrip, TheReaderRebuildsWhatWasRecordedAtEveryDepth) {
  for (int32_t bits : {4, 8, 16, 32}) {
    SCOPED_TRACE(testing::Message() << bits << " bits");
    test::TempDir dir;
    test::WriteAll(dir / "HeadFile.hdf", test::FakePlayerStub());
    test::FakeScreen screen(131, 97);  // odd sizes: pad bits at every depth but 32
    test::FakeTickClock clock;
    SilentHost host;
    Recorder recorder(screen, clock, host);
    recorder.Settings().StubPath = dir / "HeadFile.hdf";
    recorder.Settings().BitsPerPixel = bits;
    const std::string out = dir / "r.exe";
    ASSERT_EQ(recorder.Start(out), Recorder::StartResult::Started);

    std::vector<std::vector<uint8_t>> references;
    for (int step = 0; step < 40; ++step) {
      PaintScene(screen, step);
      screen.SetCursor(step, -step);
      recorder.Tick();
      recorder.Flush();
      references.push_back(recorder.Capture().ReferenceImage());
    }
    for (int still = 0; still < 17; ++still) {
      recorder.Tick();
      recorder.Flush();
      references.push_back(recorder.Capture().ReferenceImage());
    }

    {  // still running: an unfinished file reads to its end
      RecordingReader running = RecordingReader::Open(out, int64_t(test::FakePlayerStub().size()));
      EXPECT_FALSE(running.Finished());
      EXPECT_EQ(running.Frames().size(), references.size());
    }
    clock.Advance(9500);
    recorder.Stop();

    RecordingReader reader = RecordingReader::Open(out, int64_t(test::FakePlayerStub().size()));
    EXPECT_TRUE(reader.Finished());
    EXPECT_FALSE(reader.Truncated());
    EXPECT_EQ(reader.Header().DurationMs, 9500);
    EXPECT_EQ(reader.BitsPerPixel(), bits);
    ASSERT_EQ(reader.Frames().size(), references.size());
    FrameCanvas canvas = reader.NewCanvas();
    for (size_t i = 0; i < references.size(); ++i) {
      reader.ApplyFrame(i, canvas);
      ASSERT_EQ(canvas.Pixels(), references[i]) << "frame " << i;
    }
    EXPECT_EQ(canvas.Pixels(), screen.Image(bits));
    EXPECT_EQ(reader.Frames()[7].CursorX, 7);
    EXPECT_EQ(reader.Frames()[7].CursorY, -7);
  }
}

}  // namespace
}  // namespace quorvane
