// quorvane.exe: the bar on the Windows desktop, recording through GDI, the low-level mouse hook
// and RegisterHotKey. Everything runs on this one thread in the message loop below.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "app/BarController.h"
#include "app/OptionsFile.h"
#include "app/PlayerStubSearch.h"
#include "platform/win32/ClickWatcherWin32.h"
#include "platform/win32/GlobalHotKeysWin32.h"
#include "platform/win32/MicSourceWin32.h"
#include "platform/win32/ProgramPathWin32.h"
#include "platform/win32/ScreenGrabberWin32.h"
#include "platform/win32/UiDispatcherWin32.h"
#include "platform/win32/WideTextWin32.h"
#include "ui/win32/AreaChooserWin32.h"
#include "ui/win32/BarWindowWin32.h"
#include "util/SteadyTickClock.h"
#include "util/Utf8Path.h"

using namespace quorvane;

namespace {

// Whether a file can be made in `folder`: tried, since the folder's attributes say nothing of
// its access rights (Program Files is not read-only, yet closed to users).
bool FolderWritable(const std::filesystem::path& folder) {
  const std::wstring probe = (folder / L".quorvane-write-test").wstring();
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

std::filesystem::path KnownFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return path;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The folder browser of the settings dialog needs COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_WIN95_CLASSES | ICC_HOTKEY_CLASS;  // tooltips and the hot-key fields
  InitCommonControlsEx(&controls);

  int status = 0;
  try {
    ScreenGrabberWin32 screen;
    ClickWatcherWin32 clicks;
    GlobalHotKeysWin32 hotKeys;
    SteadyTickClock clock;

    const std::filesystem::path executable = ProgramPathWin32::Get();
    const bool besideWritable = FolderWritable(executable.parent_path());
    AreaChooserWin32 areaChooser(screen);
    BarController::Parts parts;
    parts.screen = &screen;
    parts.areaChooser = &areaChooser;
    parts.listMonitors = [&screen] { return screen.Monitors(); };
    parts.clock = &clock;
    parts.clickSource = &clicks;
    parts.hotKeys = &hotKeys;
    // The microphone hands its buffers to this thread's message loop.
    UiDispatcherWin32 ui;
    parts.createMicrophone = [&ui] { return CreateMicSourceWin32(ui); };
    parts.executablePath = WideTextWin32::ToUtf8(executable.wstring());
    // HeadFile.hdf beside quorvane.exe, else in the current folder.
    parts.stubPath = PlayerStubSearch::Find(parts.executablePath, "");
    // The options file lies beside the executable (quorvane.ini) when that folder can be written;
    // an installed program (Program Files) keeps it in %APPDATA%\Quorvane\quorvane.ini instead,
    // and its recordings go to the user's documents.
    parts.optionsPath = OptionsFile::PathBesideExecutable(parts.executablePath);
    if (!besideWritable) {
      const std::filesystem::path appData = KnownFolder(CSIDL_APPDATA);
      if (!appData.empty()) {
        const std::filesystem::path ini = PathFromUtf8(parts.optionsPath).filename();
        parts.optionsPath = WideTextWin32::ToUtf8((appData / L"Quorvane" / ini).wstring());
      }
      const std::filesystem::path documents = KnownFolder(CSIDL_PERSONAL);
      if (!documents.empty()) parts.recordingsFolder = WideTextWin32::ToUtf8(documents.wstring());
    }

    BarWindowWin32 bar(std::move(parts));
    hotKeys.SetHandler([&bar](HotKeyAction action) { bar.PostHotKey(action); });
    bar.Show();
    MSG msg;
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (got == 0) status = static_cast<int>(msg.wParam);
  } catch (const std::exception& e) {
    MessageBoxW(nullptr, WideTextWin32::FromUtf8(e.what()).c_str(), L"Quorvane", MB_OK | MB_ICONERROR);
    status = 1;
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return status;
}
