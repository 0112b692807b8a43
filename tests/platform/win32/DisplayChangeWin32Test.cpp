// A recording while the display's resolution changes, in a Wine virtual desktop (whose size a
// program may change) of 1024x768.
#include <windows.h>

#include <gtest/gtest.h>

#include "SceneWin32.h"
#include "format/RecordingReader.h"
#include "platform/win32/ScreenGrabberWin32.h"
#include "player/RgbConverter.h"
#include "recorder/Recorder.h"
#include "support/FakePlayerStub.h"
#include "support/FakeTickClock.h"
#include "support/TempDir.h"

namespace quorvane {
namespace {

struct SilentHost : RecorderListener {};

// Sets the display to `width` x `height`; the display comes back when it ends.
class DisplayMode {
 public:
  bool Set(int width, int height) {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    changed_ = ChangeDisplaySettingsExW(nullptr, &mode, nullptr, CDS_FULLSCREEN, nullptr) == DISP_CHANGE_SUCCESSFUL;
    return changed_ && GetSystemMetrics(SM_CXSCREEN) == width;
  }
  ~DisplayMode() {
    if (changed_) ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);
  }

 private:
  bool changed_ = false;
};

// The recording keeps the size it started with: the part of the picture the smaller screen still
// covers is recorded, the rest turns black, and the recording goes on.
TEST(DisplayChangeWin32Test, ARecordingGoesOnAtItsSizeWhenTheScreenShrinks) {
  test::Scene scene;
  test::TempDir dir;
  test::WriteAll(dir / "HeadFile.hdf", test::FakePlayerStub());
  ScreenGrabberWin32 grabber;
  test::FakeTickClock clock;
  SilentHost host;
  Recorder recorder(grabber, clock, host, nullptr);
  recorder.Settings().StubPath = dir / "HeadFile.hdf";
  recorder.Settings().BitsPerPixel = 32;
  const std::string out = dir / "display.exe";
  ASSERT_EQ(recorder.Start(out), Recorder::StartResult::Started);
  const int32_t width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  for (int i = 0; i < 18; ++i) recorder.Tick();

  DisplayMode display;
  if (!display.Set(width - 224, height - 168)) {
    recorder.Stop();
    GTEST_SKIP() << "the display's resolution cannot be changed here (it can in a Wine virtual desktop)";
  }
  for (int i = 0; i < 20; ++i) {
    test::Pump();
    ASSERT_NO_THROW(recorder.Tick()) << "tick " << i << " after the change";
  }
  EXPECT_EQ(recorder.State(), RecorderState::Recording);
  clock.Advance(2000);
  recorder.Stop();

  const RecordingReader reader = RecordingReader::Open(out, int64_t(test::FakePlayerStub().size()));
  ASSERT_TRUE(reader.Finished());
  EXPECT_EQ(reader.Header().Width, width);
  EXPECT_EQ(reader.Header().Height, height);
  ASSERT_EQ(reader.Frames().size(), 38u);
  const RgbConverter converter(32, reader.ColourTable());
  const std::vector<uint32_t> picture = converter.Convert(reader.RebuildAt(37));
  const int32_t shownWidth = width - 224, shownHeight = height - 168;
  for (int32_t y = 0; y < height; y += 5)
    for (int32_t x = 0; x < width; x += 3) {
      const uint32_t rgb = picture[size_t(y) * width + x];
      if (x >= shownWidth || y >= shownHeight) {
        ASSERT_EQ(rgb, 0u) << "off the screen at " << x << "," << y;
      } else if (x < test::SceneWidth && y < test::SceneHeight) {
        ASSERT_EQ(rgb, test::SceneRgb(x)) << "the scene at " << x << "," << y;
      }
    }
}

}  // namespace
}  // namespace quorvane
