/*
 * Plays a recording in a window with one loop on one thread. Each pass takes a position from the
 * playback clock, brings the rebuilt screen up to it, feeds the sound, paints the pointer marks on
 * a copy and sleeps until something is due. The window procedure draws that copy and otherwise
 * notes keys, a close request or the end of a modal loop in WindowState, which the loop acts on
 * after dispatching messages.
 */
#include "platform/win32/PlayerWindowWin32.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "platform/win32/AudioOutputWin32.h"
#include "platform/win32/WideTextWin32.h"
#include "player/PlaybackPicture.h"
#include "player/PointerOverlay.h"

namespace quorvane {

namespace {

constexpr wchar_t WindowClass[] = L"QuorvanePlayer";

// Letter keys arrive as their upper-case character codes whatever the Shift state, so 'Q' covers
// both cases.
PlaybackKey KeyOf(WPARAM key) {
  switch (key) {
    case VK_SPACE: return PlaybackKey::Space;
    case VK_LEFT: return PlaybackKey::Left;
    case VK_RIGHT: return PlaybackKey::Right;
    case VK_HOME: return PlaybackKey::Home;
    case VK_ESCAPE: return PlaybackKey::Escape;
    case 'Q': return PlaybackKey::Q;
    case 'S': return PlaybackKey::S;
    default: return PlaybackKey::Other;
  }
}

// What the window procedure hands to the loop: the picture is drawn by the loop's own state.
struct WindowState {
  // Borrowed from Run, whose vector must outlive the window because a paint reads it.
  const std::vector<uint32_t>* picture = nullptr;
  int32_t width = 0, height = 0;
  std::vector<WPARAM> keys;
  bool closed = false;
  // A move, a resize or the window menu ran the system's modal loop, during which this loop fed
  // no sound: the sound is put back in step with the picture, as after a seek.
  bool resync = false;
};

// A 1920x1080 picture in a 960x700 client area gets the scale min(0.5, 0.648) = 0.5, so it is
// drawn at 960x540 with dx 0 and dy 80.
void Draw(HWND window, HDC dc, const WindowState& s) {
  RECT client{};
  GetClientRect(window, &client);
  const int cw = client.right, ch = client.bottom;
  const bool oneToOne = cw >= s.width && ch >= s.height;  // never scaled up: centred at 1:1
  const double scale = oneToOne ? 1.0 : std::min(double(cw) / s.width, double(ch) / s.height);
  const int dw = std::max(1, int(s.width * scale)), dh = std::max(1, int(s.height * scale));
  const int dx = (cw - dw) / 2, dy = (ch - dh) / 2;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = s.width;
  info.bmiHeader.biHeight = -s.height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // HALFTONE averages pixels when shrinking; GDI requires the brush origin to be set again after
  // choosing it.
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchDIBits(dc, dx, dy, dw, dh, 0, 0, s.width, s.height, s.picture->data(), &info, DIB_RGB_COLORS, SRCCOPY);
  // The black border around a picture that does not fill the window.
  const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  // The top and bottom strips take the full width and the side strips only the height between
  // them; strips without area are skipped below.
  const RECT borders[4] = {{0, 0, cw, dy}, {0, dy + dh, cw, ch}, {0, dy, dx, dy + dh}, {dx + dw, dy, cw, dy + dh}};
  for (const RECT& r : borders)
    if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, black);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_NCCREATE has stored the pointer; some messages, such as WM_GETMINMAXINFO, come
  // earlier, hence the checks on it.
  auto* s = reinterpret_cast<WindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
      break;
    case WM_ERASEBKGND: return 1;  // the picture covers everything
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint also validates the window; without it Windows would keep sending WM_PAINT.
      HDC dc = BeginPaint(window, &ps);
      if (s && s->picture) Draw(window, dc, *s);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_KEYDOWN:
      if (s) s->keys.push_back(wParam);
      return 0;
    case WM_CLOSE:
      // Not passed on to DefWindowProcW, which would destroy the window while Run still uses its
      // handle.
      if (s) s->closed = true;
      return 0;
    case WM_EXITSIZEMOVE:
    case WM_EXITMENULOOP:
      if (s) s->resync = true;
      break;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

struct WindowDeleter {
  void operator()(HWND w) const { DestroyWindow(w); }
};

}  // namespace

PlayerWindowWin32::PlayerWindowWin32(const RecordingReader& reader, const AudioTimeline& audio,
                                     PlaybackController& clock, std::string name)
    : reader_(reader), audio_(audio), clock_(clock), name_(std::move(name)) {}

int PlayerWindowWin32::Run() {
  const int32_t w = reader_.Header().Width, h = reader_.Header().Height;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;  // a paused picture is drawn again at every new size
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));  // the program's own, when it carries one
  if (!wc.hIcon) wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  wc.lpszClassName = WindowClass;
  RegisterClassExW(&wc);

  // Sized to the recording, scaled down (aspect kept) when the work area is smaller.
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const DWORD style = WS_OVERLAPPEDWINDOW;
  // A 100x100 client area is grown to its full frame; what exceeds 100 is the space the borders
  // and title bar take.
  RECT frame{0, 0, 100, 100};
  AdjustWindowRect(&frame, style, FALSE);
  const int extraW = (frame.right - frame.left) - 100, extraH = (frame.bottom - frame.top) - 100;
  const int usableW = work.right - work.left - extraW, usableH = work.bottom - work.top - extraH;
  int cw = w, ch = h;
  if (usableW > 0 && usableH > 0 && (w > usableW || h > usableH)) {
    // With 1280x960 usable, a 2560x1440 recording gets min(0.5, 0.667) = 0.5 and a 1280x720 client
    // area.
    const double scale = std::min(double(usableW) / w, double(usableH) / h);
    cw = std::max(1, int(w * scale));
    ch = std::max(1, int(h * scale));
  }
  const int ww = cw + extraW, wh = ch + extraH;
  // Centred in the work area; the lower limit of 0 keeps the title bar reachable when the window
  // is larger than that area.
  const int x = work.left + std::max(0, int(work.right - work.left - ww) / 2);
  const int y = work.top + std::max(0, int(work.bottom - work.top - wh) / 2);

  std::vector<uint32_t> screen(static_cast<size_t>(w) * h);  // the rebuilt screen, 0x00RRGGBB
  std::vector<uint32_t> picture(screen.size());              // the screen with the marks on it
  WindowState state;
  state.picture = &picture;
  state.width = w;
  state.height = h;
  // Declared after `state` and `picture` so that it is destroyed before them: messages sent during
  // destruction still reach the state. The last argument is what WM_NCCREATE stores.
  std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter> window(
      CreateWindowExW(0, WindowClass, WideTextWin32::FromUtf8("Quorvane - " + name_).c_str(), style, x, y, ww, wh,
                      nullptr, nullptr, instance, &state));
  if (!window) throw std::runtime_error("cannot open a window: " + WideTextWin32::SystemMessage(GetLastError()));

  AudioOutputWin32 sound(audio_);
  if (audio_.SampleCount() > 0 && !sound.Open()) std::fputs("quorvane-play: no sound device; playing silent\n", stderr);

  PointerOverlay overlay;
  const PlaybackSchedule& schedule = clock_.Schedule();
  PlaybackPicture shown(reader_, schedule, overlay, screen.data(), w);
  bool ringWasShown = false;
  const RecordingFrame* markedFrame = nullptr;
  // A value the clock is not expected to report, so the first pass puts the sound in step with the
  // picture.
  uint64_t generation = ~uint64_t{0};
  std::string title;

  auto now = [] { return static_cast<int64_t>(GetTickCount64()); };
  // Started only after the window and the sound are set up, so the time they took is not counted
  // as playback.
  clock_.Start(now(), clock_.PositionMs(0), clock_.Paused());
  ShowWindow(window.get(), SW_SHOWNORMAL);
  SetForegroundWindow(window.get());
  for (;;) {
    // Read once per pass, so that picture, marks, title and sound all work from the same moment.
    const int64_t position = clock_.PositionMs(now());
    bool redraw = false;
    shown.Advance(position);
    if (shown.WholePictureChanged() || !shown.ChangedRegions().empty()) redraw = true;
    const bool ringShown = overlay.RingShown(position);
    const RecordingFrame* marked = shown.FrameOnScreen();
    if (marked != markedFrame || ringShown != ringWasShown) redraw = true;

    const std::string next = shown.Title(name_, position, clock_);
    if (next != title) {
      title = next;
      SetWindowTextW(window.get(), WideTextWin32::FromUtf8(title).c_str());
    }
    if (clock_.Generation() != generation || state.resync) {
      generation = clock_.Generation();
      state.resync = false;
      sound.Resync(position, clock_.Paused());
    }
    sound.Feed();

    if (redraw) {
      // Marks go on a fresh copy: the old ones vanish, and `screen` stays free of them for the
      // frames still to be applied.
      picture = screen;
      for (const PointerOverlay::Mark& m : overlay.MarksAt(position, marked))
        PointerOverlay::Paint(m, 1.0, picture.data(), w, h, w);
      markedFrame = marked;
      ringWasShown = ringShown;
      // Only marks the window for painting; the WM_PAINT is dispatched by the message loop below.
      InvalidateRect(window.get(), nullptr, FALSE);
    }

    // Sleep until the next frame is due, the click mark ends, a message comes, or the sound
    // wants its next buffer.
    int64_t wait = 100;
    const size_t applied = shown.FramesApplied();
    // The count of applied frames is also the index of the next one. At position 1240 with that
    // frame due at 1300, the wait is at most 60 ms.
    if (!clock_.Paused() && applied < shown.PlayableFrames())
      wait = std::min(wait, schedule.FrameTimeMs(applied) - position);
    if (ringShown) wait = std::min(wait, overlay.RingUntilMs() - position);
    // Wakes at the next full second for the title: at position 2350 the wait is at most 650 ms.
    if (!clock_.Paused()) wait = std::min<int64_t>(wait, 1000 - position % 1000);
    // An overdue frame makes the wait zero or negative; cast to DWORD, a negative one would become
    // a very long sleep, so it is raised to 1 ms.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::max<int64_t>(wait, 1)), QS_ALLINPUT);
    MSG msg;
    // The queue is emptied completely, because the wait above does not wake for messages that an
    // earlier peek has already seen.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (state.closed) return 0;
    // Keys are handled here, in order of arrival, rather than in the window procedure, so that a
    // key that quits can return from Run.
    for (WPARAM key : state.keys)
      if (!clock_.HandleKey(KeyOf(key), now())) return 0;
    state.keys.clear();
  }
}

}  // namespace quorvane
