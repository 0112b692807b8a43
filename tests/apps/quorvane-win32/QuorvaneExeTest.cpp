// quorvane.exe as users meet it, under Wine: started from another folder, it finds its options
// file and HeadFile.hdf beside itself; a recording started with the bar and stopped by the Stop
// hot key is complete, carries the Windows player at its head, and plays.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "format/RecordingReader.h"
#include "platform/win32/WideTextWin32.h"
#include "support/ChildProcessWin32.h"
#include "support/DesktopInputWin32.h"
#include "support/TempDir.h"
#include "ui/win32/BarWindowWin32.h"
#include "ui/win32/SettingsDialogWin32.h"

namespace quorvane::test {
namespace {

using namespace std::chrono_literals;

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 60s) {
  for (auto until = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < until;) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

std::string Text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(QuorvaneExeTest, ARecordingMadeWithTheBarAndStoppedByItsHotKeyPlays) {
  TempDir temp;
  // A portable copy in a folder named in Chinese: options and recordings stay in that folder.
  const std::filesystem::path folder = temp.Path() / L"录像";
  std::filesystem::create_directory(folder);
  const std::filesystem::path exe = folder / L"quorvane.exe";
  std::filesystem::copy_file(QUORVANE_EXE, exe);
  std::filesystem::copy_file(QUORVANE_WIN32_STUB, folder / L"HeadFile.hdf");
  // Stop on Ctrl+Alt+F10 with its prompt. The bar stays on screen while it records: going into
  // the tray is the bar tests' business, and a fresh Wine's tray can take a minute to answer.
  // Start on Ctrl+Alt+F9, which this test holds as another program would.
  const std::string options = "[Option]\nHotKey1=" + std::to_string(0xC078) + "\nHotKey3=" + std::to_string(0xC079) +
                              "\nEndTips=1\nDynamicTray=0\n";
  ASSERT_TRUE(RegisterHotKey(nullptr, 1, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, VK_F9));
  std::ofstream(folder / L"quorvane.ini", std::ios::binary) << options;

  // Started in another folder: the stub is found beside the program.
  ChildProcessWin32 bar(L"\"" + exe.wstring() + L"\"", std::filesystem::temp_directory_path().wstring());
  const HWND window = bar.WaitForWindow(BarWindowWin32::WindowClass);
  ASSERT_NE(window, nullptr) << "no bar";
  // The click lands once the bar is what lies under it, which a busy machine may take longer for
  // than any fixed pause.
  const POINT start = OnScreen(window, 16, 16);
  WaitUntil([&] { return GetAncestor(WindowFromPoint(start), GA_ROOT) == window; });
  ClickAt(start);  // Start
  const HWND dialog = bar.WaitForWindow(SettingsDialogWin32::WindowClass, 60s);
  ASSERT_NE(dialog, nullptr) << "no settings dialog; " << bar.Showing();
  SendMessageW(GetDlgItem(dialog, SettingsDialogWin32::FileNameId), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(L"roundtrip.exe"));
  SendMessageW(GetDlgItem(dialog, SettingsDialogWin32::OkButtonId), BM_CLICK, 0, 0);
  // The key it could not have is named before the recording starts.
  HWND warning = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (warning = MessageBoxOf(bar.Id())) != nullptr; }))
      << "no warning of the refused key; " << bar.Showing();
  EXPECT_EQ(MessageBoxText(warning), L"热键 Ctrl+Alt+F9 已被其它程序占用,本次录像不能使用。\t");
  SendMessageW(GetDlgItem(warning, IDOK), BM_CLICK, 0, 0);
  UnregisterHotKey(nullptr, 1);
  const std::string recording = WideTextWin32::ToUtf8((folder / L"roundtrip.exe").wstring());
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(folder / L"roundtrip.exe"); }))
      << "no recording; " << bar.Showing();
  const auto recordingStarted = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(3s);

  PressCombination({VK_CONTROL, VK_MENU, VK_F10});
  HWND prompt = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (prompt = MessageBoxOf(bar.Id())) != nullptr; }))
      << "no stop prompt; " << bar.Showing();
  const auto recordingStopped = std::chrono::steady_clock::now();
  const std::wstring text = MessageBoxText(prompt);
  EXPECT_EQ(text.rfind(L"屏幕录像已经停止\t\r\r文件路径: " + WideTextWin32::FromUtf8(recording) + L"\t\r文件大小: ", 0),
            0u)
      << WideTextWin32::ToUtf8(text);
  SendMessageW(GetDlgItem(prompt, IDOK), BM_CLICK, 0, 0);
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_EQ(bar.ExitCode(60s), 0) << "closing the bar ends the program";

  // A complete recording of about three seconds at 6 frames per second, behind the stub.
  const RecordingReader reader = RecordingReader::Open(recording);
  EXPECT_TRUE(reader.Finished());
  const double seconds = std::chrono::duration<double>(recordingStopped - recordingStarted).count();
  const auto frames = static_cast<double>(reader.Frames().size());
  EXPECT_GE(frames, 6.0 * 2.5) << seconds << " s";
  EXPECT_LE(frames, 6.0 * (seconds + 1.0));
  EXPECT_EQ(reader.Header().FrameCount, static_cast<int32_t>(reader.Frames().size()));
  EXPECT_GE(reader.Header().DurationMs, 2900);
  EXPECT_LE(reader.Header().DurationMs, static_cast<int32_t>((seconds + 0.5) * 1000));
  EXPECT_EQ(reader.Header().HasSound, 0);
  const std::string stub = Text(QUORVANE_WIN32_STUB);
  const std::string head = Text(folder / L"roundtrip.exe");
  ASSERT_GT(head.size(), stub.size());
  EXPECT_TRUE(std::equal(stub.begin(), stub.end(), head.begin())) << "the Windows player heads the recording";
  EXPECT_EQ(reader.StubLength(), static_cast<int64_t>(stub.size()));
  // The options file beside the program got the options and the bar's place.
  const std::string ini = Text(folder / L"quorvane.ini");
  EXPECT_NE(ini.find("HotKey3=49273"), std::string::npos) << ini;
  EXPECT_NE(ini.find("SelfLeft=374"), std::string::npos) << ini;

  // The recording reports itself...
  {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const std::wstring reportPath = (folder / L"info.txt").wstring();
    HANDLE report = CreateFileW(reportPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(report, INVALID_HANDLE_VALUE);
    ChildProcessWin32 info(L"\"" + WideTextWin32::FromUtf8(recording) + L"\" --info", folder.wstring(), report);
    EXPECT_EQ(info.ExitCode(60s), 0);
    CloseHandle(report);
    const std::string lines = Text(folder / L"info.txt");
    EXPECT_NE(lines.find(std::to_string(reader.Frames().size())), std::string::npos) << lines;
  }
  // ...and plays in its window, which Q closes.
  ChildProcessWin32 player(L"\"" + WideTextWin32::FromUtf8(recording) + L"\"", folder.wstring());
  const HWND playerWindow = player.WaitForWindow();
  ASSERT_NE(playerWindow, nullptr) << "the recording shows no window";
  EXPECT_NE(TextOf(playerWindow).find(L"roundtrip.exe"), std::wstring::npos);
  // Q once it has played a second, as its title's position tells.
  WaitUntil([&] {
    const std::wstring title = TextOf(playerWindow);
    return title.find(L" / ") != std::wstring::npos && title.find(L" - 00:00:00 / ") == std::wstring::npos;
  });
  PostMessageW(playerWindow, WM_KEYDOWN, 'Q', 0);
  EXPECT_EQ(player.ExitCode(60s), 0) << "Q quits";
}

}  // namespace
}  // namespace quorvane::test
