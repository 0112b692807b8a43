// A recording headed by the Windows stub plays: its window shows, pixel for pixel, the frame the
// reader rebuilds (what `quorvane-play --png` writes), the keys reach the player, and a damaged
// file still plays its complete frames.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "format/RecordingReader.h"
#include "platform/win32/WideTextWin32.h"
#include "player/RgbConverter.h"
#include "recorder/Recorder.h"
#include "support/ChildProcessWin32.h"
#include "support/FakeScreen.h"
#include "support/FakeTickClock.h"
#include "support/TempDir.h"
#include "util/OutputFile.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

struct SilentHost : RecorderListener {};

// Records `ticks` frames of a scene of boxes and lines at `bits` behind the Windows stub; the
// pointer lies outside the picture, so the window shows the screen alone.
std::string MakeRecording(const test::TempDir& dir, int32_t bits, int ticks) {
  test::FakeScreen screen(203, 151);
  test::FakeTickClock clock;
  SilentHost host;
  Recorder recorder(screen, clock, host);
  recorder.Settings().StubPath = QUORVANE_WIN32_STUB;
  recorder.Settings().BitsPerPixel = bits;
  const std::string out = dir / ("rec" + std::to_string(bits) + ".exe");
  EXPECT_EQ(recorder.Start(out), Recorder::StartResult::Started);
  for (int step = 0; step < ticks; ++step) {
    screen.Fill(0x204060);
    screen.FillRect(7 + step * 5, 11 + step * 3, 41, 23, 0xFFCC00);
    screen.FillRect(0, 120, 20 + step * 9, 3, 0x00FF7F);
    for (int i = 0; i < 40; ++i) screen.Set((step * 17 + i * 5) % 203, (i * 37) % 151, 0xFF00FF - uint32_t(i * 3));
    screen.SetCursor(-400, -400);
    clock.Advance(50);
    recorder.Tick();
  }
  recorder.Stop();
  return out;
}

// The screen's pixels under the window's client area, as 0x00RRGGBB words.
std::vector<uint32_t> ClientPixels(HWND window, int32_t& width, int32_t& height) {
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  width = client.right;
  height = client.bottom;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SelectObject(memory, old);
  GetDIBits(memory, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

TEST(PlayerStubWin32Test, TheWindowShowsTheRebuiltScreenAtEveryDepthAndQQuits) {
  for (int32_t bits : {32, 16, 8, 4}) {
    SCOPED_TRACE(testing::Message() << bits << " bits");
    test::TempDir dir;
    const std::string recording = MakeRecording(dir, bits, 12);
    const RecordingReader reader = RecordingReader::Open(recording);
    ASSERT_EQ(reader.Frames().size(), 12u);
    const RgbConverter converter(reader.BitsPerPixel(), reader.ColourTable());
    const std::vector<uint32_t> expected = converter.Convert(reader.RebuildAt(11));

    auto player = test::ChildProcessWin32::Run(recording);
    const HWND window = player.WaitForWindow();
    ASSERT_NE(window, nullptr) << "no window";
    // The last frame is due after 0.6 s; a slow machine gets longer.
    std::vector<uint32_t> shown;
    int32_t w = 0, h = 0;
    size_t differing = SIZE_MAX;
    for (auto until = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < until;) {
      std::this_thread::sleep_for(200ms);
      shown = ClientPixels(window, w, h);
      if (w != 203 || h != 151) continue;
      differing = 0;
      for (size_t i = 0; i < expected.size(); ++i) differing += shown[i] != expected[i];
      if (differing == 0) break;
    }
    ASSERT_EQ(w, 203);
    ASSERT_EQ(h, 151);
    EXPECT_EQ(differing, 0u) << "pixels differ from the rebuilt frame";

    PostMessageW(window, WM_KEYDOWN, 'Q', 0);
    EXPECT_EQ(player.ExitCode(10s), 0) << "Q quits";
  }
}

TEST(PlayerStubWin32Test, ACutOffRecordingPlaysItsCompleteFramesAndTheWindowClosesIt) {
  test::TempDir dir;
  const std::string recording = MakeRecording(dir, 32, 12);
  const auto whole = test::ReadAll(recording);
  const RecordingReader full = RecordingReader::Open(recording);
  // Cut in the middle of the last frame's data.
  const std::vector<uint8_t> cut(whole.begin(), whole.end() - 20);
  // A name beyond the ANSI code page ("cut-é录.exe"): the stub finds and reads itself by it.
  const std::string damaged = dir.Path().string() + "\\cut-\xC3\xA9\xE5\xBD\x95.exe";
  OutputFile out;
  out.Create(damaged, true);
  out.Write(cut.data(), cut.size());
  out.Close();
  const RecordingReader reader = RecordingReader::Open(damaged);
  ASSERT_EQ(reader.Frames().size(), 11u);
  const RgbConverter converter(reader.BitsPerPixel(), reader.ColourTable());
  const std::vector<uint32_t> expected = converter.Convert(reader.RebuildAt(10));

  auto player = test::ChildProcessWin32::Run(damaged);
  const HWND window = player.WaitForWindow();
  ASSERT_NE(window, nullptr);
  size_t differing = SIZE_MAX;
  for (auto until = std::chrono::steady_clock::now() + 20s;
       differing != 0 && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(200ms);
    int32_t w = 0, h = 0;
    const auto shown = ClientPixels(window, w, h);
    if (w != 203 || h != 151) continue;
    differing = 0;
    for (size_t i = 0; i < expected.size(); ++i) differing += shown[i] != expected[i];
  }
  EXPECT_EQ(differing, 0u);
  wchar_t title[256] = {};
  GetWindowTextW(window, title, 256);
  EXPECT_NE(std::wstring(title).find(L"cut-\u00E9\u5F55.exe"), std::wstring::npos);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(player.ExitCode(10s), 0) << "closing the window ends the player";
}

}  // namespace
}  // namespace quorvane
