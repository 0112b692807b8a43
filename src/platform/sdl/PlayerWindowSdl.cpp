// The window is drawn through SDL's window surface rather than a renderer: at 1:1, the usual
// case, only the rectangles a frame changed and those under the pointer marks are copied and
// sent to the display, so a screen where little moves costs little. A window smaller or larger
// than the recording gets the whole picture scaled on every redraw.
#include "platform/sdl/PlayerWindowSdl.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/sdl/AudioOutputSdl.h"
#include "platform/x11/LateX11ErrorsX11.h"
#include "player/PlaybackPicture.h"
#include "player/PointerOverlay.h"

namespace quorvane {

namespace {

struct SdlSession {
  SdlSession() {
    // Only drivers that show a window: left to itself SDL ends up "offscreen" when no display
    // answers, and the player would run invisible. SDL_VIDEODRIVER still overrides this.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,wayland", SDL_HINT_DEFAULT);
    // Before SDL_Init: SDL keeps the handler it finds there and puts it back as it quits, just
    // before its connections close, which is when a late error arrives.
    IgnoreLateX11Errors();
    // A display that is busy starting up may refuse the first connection.
    for (int attempt = 0; SDL_Init(SDL_INIT_VIDEO) != 0; ++attempt) {
      if (attempt == 2) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
      SDL_Delay(500);
    }
  }
  ~SdlSession() { SDL_Quit(); }
};
struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A pointer mark as a blendable surface over the shape's own pixels (which outlive it).
Surface MakeSurface(const PointerShape& shape) {
  Surface s(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(shape.Pixels.data()), shape.Width, shape.Height,
                                               32, shape.Width * 4, SDL_PIXELFORMAT_ARGB8888));
  if (!s) throw std::runtime_error(std::string("cannot make the pointer's image: ") + SDL_GetError());
  SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_BLEND);
  return s;
}

PlaybackKey KeyOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_SPACE: return PlaybackKey::Space;
    case SDLK_LEFT: return PlaybackKey::Left;
    case SDLK_RIGHT: return PlaybackKey::Right;
    case SDLK_HOME: return PlaybackKey::Home;
    case SDLK_ESCAPE: return PlaybackKey::Escape;
    case SDLK_q: return PlaybackKey::Q;
    case SDLK_s: return PlaybackKey::S;
    default: return PlaybackKey::Other;
  }
}

struct Mark {
  SDL_Surface* image;
  const PointerShape* shape;
  int32_t x, y;  // in recording pixels
};

}  // namespace

PlayerWindowSdl::PlayerWindowSdl(const RecordingReader& reader, const AudioTimeline& audio, PlaybackController& clock,
                                 std::string name)
    : reader_(reader), audio_(audio), clock_(clock), name_(std::move(name)) {}

int PlayerWindowSdl::Run() {
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SdlSession session;
  const int32_t w = reader_.Header().Width, h = reader_.Header().Height;

  // Sized to the recording, scaled down (aspect kept) when the screen is smaller.
  int ww = w, wh = h;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 && (w > usable.w || h > usable.h)) {
    const double scale = std::min(static_cast<double>(usable.w) / w, static_cast<double>(usable.h) / h);
    ww = std::max(1, static_cast<int>(w * scale));
    wh = std::max(1, static_cast<int>(h * scale));
  }
  std::unique_ptr<SDL_Window, WindowDeleter> window(SDL_CreateWindow(
      ("Quorvane - " + name_).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh, SDL_WINDOW_RESIZABLE));
  if (!window) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  // On X11 the window surface is shared memory sent rectangle by rectangle; SDL would otherwise
  // put it in a GL texture, which redraws the whole window for every change (and, without a GPU,
  // costs more than everything else). Wayland has only the texture way.
  if (std::string(SDL_GetCurrentVideoDriver()) == "x11")
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  // The rebuilt screen as the display takes it (0x00RRGGBB words).
  const Surface screen(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888));
  if (!screen) throw std::runtime_error(std::string("cannot hold the screen's picture: ") + SDL_GetError());
  PointerOverlay overlay;
  const Surface arrow = MakeSurface(overlay.ArrowShape());
  const Surface rings[2] = {MakeSurface(overlay.RingShape(1)), MakeSurface(overlay.RingShape(2))};

  AudioOutputSdl sound(audio_);
  if (audio_.SampleCount() > 0) sound.Open();

  const PlaybackSchedule& schedule = clock_.Schedule();
  PlaybackPicture picture(reader_, schedule, overlay, static_cast<uint32_t*>(screen->pixels), screen->pitch / 4);
  std::vector<SDL_Rect> dirty;      // window rectangles to send at the next redraw
  std::vector<SDL_Rect> lastMarks;  // where the pointer marks were drawn last
  // Working lists of a redraw, kept between redraws rather than made anew for each.
  std::vector<Mark> marks;
  std::vector<SDL_Rect> markRects, update, sent;
  bool full = true;  // the window needs everything drawn again
  bool ringWasShown = false;
  const RecordingFrame* markedFrame = nullptr;  // the frame whose pointer is drawn
  uint64_t generation = ~uint64_t{0};
  std::string title;

  clock_.Start(static_cast<int64_t>(SDL_GetTicks64()), clock_.PositionMs(0), clock_.Paused());
  for (;;) {
    const int64_t now = static_cast<int64_t>(SDL_GetTicks64());
    const int64_t position = clock_.PositionMs(now);

    picture.Advance(position);
    if (picture.WholePictureChanged()) full = true;
    for (const RegionBlock& b : picture.ChangedRegions())
      dirty.push_back(SDL_Rect{b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top});
    const bool ringShown = overlay.RingShown(position);
    const RecordingFrame* marked = picture.FrameOnScreen();
    const bool marksMoved = marked != markedFrame || ringShown != ringWasShown;

    const std::string next = picture.Title(name_, position, clock_);
    if (next != title) {
      title = next;
      SDL_SetWindowTitle(window.get(), title.c_str());
    }

    if (clock_.Generation() != generation) {
      generation = clock_.Generation();
      sound.Resync(position, clock_.Paused());
    }
    sound.Feed();

    if (full || marksMoved || !dirty.empty()) {
      SDL_Surface* out = SDL_GetWindowSurface(window.get());
      if (!out) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
      const double scale = std::min(static_cast<double>(out->w) / w, static_cast<double>(out->h) / h);
      const bool oneToOne = out->w >= w && out->h >= h;  // never scaled up: centred at 1:1
      const double s = oneToOne ? 1.0 : scale;
      SDL_Rect dst{static_cast<int>((out->w - w * s) / 2), static_cast<int>((out->h - h * s) / 2),
                   static_cast<int>(w * s), static_cast<int>(h * s)};
      marks.clear();
      for (const PointerOverlay::Mark& m : overlay.MarksAt(position, marked))
        marks.push_back({m.shape == &overlay.ArrowShape() ? arrow.get() : rings[m.shape == &overlay.RingShape(2)].get(),
                         m.shape, m.x, m.y});
      markRects.clear();
      for (const Mark& m : marks) {
        int32_t left, top;
        PointerOverlay::Place({m.shape, m.x, m.y}, s, left, top);
        markRects.push_back(SDL_Rect{dst.x + left, dst.y + top, m.shape->Width, m.shape->Height});
      }
      update.clear();
      if (full || !oneToOne) {
        SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
        SDL_Rect d = dst;
        if (oneToOne)
          SDL_BlitSurface(screen.get(), nullptr, out, &d);
        else
          SDL_BlitScaled(screen.get(), nullptr, out, &d);
      } else {
        // The picture under the changed regions and under the marks as they were and are now.
        for (const SDL_Rect& r : dirty) update.push_back(SDL_Rect{r.x + dst.x, r.y + dst.y, r.w, r.h});
        update.insert(update.end(), lastMarks.begin(), lastMarks.end());
        update.insert(update.end(), markRects.begin(), markRects.end());
        for (SDL_Rect& r : update) {
          SDL_Rect src{r.x - dst.x, r.y - dst.y, r.w, r.h};
          SDL_Rect area{0, 0, w, h}, clipped;
          if (!SDL_IntersectRect(&src, &area, &clipped)) continue;
          SDL_Rect d{clipped.x + dst.x, clipped.y + dst.y, clipped.w, clipped.h};
          SDL_BlitSurface(screen.get(), &clipped, out, &d);
        }
      }
      for (size_t i = 0; i < marks.size(); ++i) {
        SDL_Rect d = markRects[i];
        SDL_BlitSurface(marks[i].image, nullptr, out, &d);
      }
      if (update.empty()) {
        SDL_UpdateWindowSurface(window.get());
      } else {
        // Only what lies in the window goes out.
        sent.clear();
        const SDL_Rect bounds{0, 0, out->w, out->h};
        for (const SDL_Rect& r : update) {
          SDL_Rect c;
          if (SDL_IntersectRect(&r, &bounds, &c)) sent.push_back(c);
        }
        if (!sent.empty()) SDL_UpdateWindowSurfaceRects(window.get(), sent.data(), static_cast<int>(sent.size()));
      }
      lastMarks.swap(markRects);
      markedFrame = marked;
      ringWasShown = ringShown;
      dirty.clear();
      full = false;
    }

    // Sleep until the next frame is due, the click mark ends, or a key comes.
    int64_t wait = 250;
    const size_t applied = picture.FramesApplied();
    if (!clock_.Paused() && applied < picture.PlayableFrames())
      wait = std::min(wait, schedule.FrameTimeMs(applied) - position);
    if (ringShown) wait = std::min(wait, overlay.RingUntilMs() - position);
    if (!clock_.Paused()) wait = std::min<int64_t>(wait, 1000 - position % 1000);  // the clock in the title
    SDL_Event ev;
    bool got = SDL_WaitEventTimeout(&ev, static_cast<int>(std::max<int64_t>(wait, 1)));
    while (got) {
      const int64_t t = static_cast<int64_t>(SDL_GetTicks64());
      if (ev.type == SDL_QUIT) return 0;
      if (ev.type == SDL_KEYDOWN && !clock_.HandleKey(KeyOf(ev.key.keysym.sym), t)) return 0;
      if (ev.type == SDL_WINDOWEVENT) full = true;  // exposed, resized: the surface is new or spoilt
      got = SDL_PollEvent(&ev);
    }
  }
}

}  // namespace quorvane
