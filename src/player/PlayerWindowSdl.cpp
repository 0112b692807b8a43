/*
 * Plays a recording in an SDL window from a single loop that runs until the window is closed or a
 * key asks to quit. Each pass reads the clock once, paints the frames due onto the canvas, uploads
 * the altered areas to the screen texture, updates the title and the sound, and redraws if
 * something visible changed. It then sleeps until the next thing is due or an event arrives. Keys
 * act on the shared PlaybackController only; the loop sees their effect on its next pass, through
 * the position and the generation counter.
 */
#include "player/PlayerWindowSdl.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "player/AudioOutputSdl.h"
#include "player/PointerShape.h"
#include "player/RgbConverter.h"
#include "recorder/RecordingFormatError.h"
#include "util/PubUtils.h"

namespace quorvane {

namespace {

// Must be constructed before the window, renderer, textures and sound, so that its destructor, and
// with it SDL_Quit, runs after theirs. SDL_Init gets three tries, half a second apart, before the
// error is thrown.
struct SdlSession {
  SdlSession() {
    // Only drivers that show a window: left to itself SDL ends up "offscreen" when no display
    // answers, and the player would run invisible. SDL_VIDEODRIVER still overrides this.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,wayland", SDL_HINT_DEFAULT);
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
struct RendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using Texture = std::unique_ptr<SDL_Texture, TextureDeleter>;

// The pitch is in bytes, four to a pixel. Blending lets the recorded screen show through the
// transparent parts of the shape.
Texture MakeTexture(SDL_Renderer* renderer, const PointerShape& shape) {
  Texture t(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, shape.Width, shape.Height));
  if (!t) throw std::runtime_error(std::string("cannot make a texture: ") + SDL_GetError());
  SDL_UpdateTexture(t.get(), nullptr, shape.Pixels.data(), shape.Width * 4);
  SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
  return t;
}

// Keycodes follow the keyboard layout, so Q and S are the keys that type those letters, wherever
// they lie.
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

constexpr int64_t RingMs = 600;  // how long a click mark stays

}  // namespace

PlayerWindowSdl::PlayerWindowSdl(const RecordingReader& reader, const AudioTimeline& audio, PlaybackController& clock,
                                 std::string name)
    : reader_(reader), audio_(audio), clock_(clock), name_(std::move(name)) {}

int PlayerWindowSdl::Run() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SdlSession session;
  const int32_t w = reader_.Header().Width, h = reader_.Header().Height;

  // Sized to the recording, scaled down (aspect kept) when the screen is smaller.
  int ww = w, wh = h;
  SDL_Rect usable{};
  // The smaller of the two ratios fits both sides: a 3840x2160 recording on a usable 1920x1200
  // gives min(0.5, 0.556), so a 1920x1080 window. When the bounds cannot be read, the recording's
  // own size is kept.
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 && (w > usable.w || h > usable.h)) {
    const double scale = std::min(static_cast<double>(usable.w) / w, static_cast<double>(usable.h) / h);
    ww = std::max(1, static_cast<int>(w * scale));
    wh = std::max(1, static_cast<int>(h * scale));
  }
  std::unique_ptr<SDL_Window, WindowDeleter> window(SDL_CreateWindow(
      ("Quorvane - " + name_).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh, SDL_WINDOW_RESIZABLE));
  if (!window) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer(SDL_CreateRenderer(window.get(), -1, 0));
  // Software drawing is the fallback where no default renderer can be made.
  if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!renderer) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
  Texture screen(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, w, h));
  if (!screen) throw std::runtime_error(std::string("cannot make a texture of the screen: ") + SDL_GetError());
  const PointerShape arrowShape = PointerShape::Arrow();
  const PointerShape ringShapes[2] = {PointerShape::ClickRing(1), PointerShape::ClickRing(2)};
  const Texture arrow = MakeTexture(renderer.get(), arrowShape);
  const Texture rings[2] = {MakeTexture(renderer.get(), ringShapes[0]), MakeTexture(renderer.get(), ringShapes[1])};

  AudioOutputSdl sound(audio_);
  if (!audio_.Samples().empty()) sound.Open();

  const RgbConverter converter(reader_.BitsPerPixel(), reader_.ColourTable());
  const auto& frames = reader_.Frames();
  const PlaybackSchedule& schedule = clock_.Schedule();
  FrameCanvas canvas = reader_.NewCanvas();
  std::vector<uint32_t> staging;
  std::vector<RegionBlock> changed;
  size_t applied = 0;            // frames painted onto the canvas
  size_t playable = frames.size();  // lowered to the first frame that fails
  std::string damage;
  bool wholeScreen = true;  // the texture needs every row again
  struct Ring {
    uint8_t code = 0;
    int32_t x = 0, y = 0;
    int64_t until = -1;
  } ring;
  // A value the counter does not hold at the start, so the first pass always resyncs the sound.
  uint64_t generation = ~uint64_t{0};
  std::string title;
  bool redraw = true;

  // Anchors the clock to SDL's ticks while keeping the position and pause state the caller set up.
  // All later times passed to it must come from SDL_GetTicks64 too, or the position would leap.
  clock_.Start(static_cast<int64_t>(SDL_GetTicks64()), clock_.PositionMs(0), clock_.Paused());
  for (;;) {
    const int64_t now = static_cast<int64_t>(SDL_GetTicks64());
    const int64_t position = clock_.PositionMs(now);

    // Bring the canvas to the frame that is due.
    if (playable > 0) {
      const size_t target = std::min(schedule.FrameAt(position), playable - 1);
      // `applied` is one more than the last frame painted. With frames 0 to 10 painted it is 11:
      // target 10 needs nothing, target 12 paints two more, and target 9 means going back, which
      // needs a cleared canvas and every frame from 0 again.
      if (applied > target + 1) {
        canvas.Clear();
        applied = 0;
        ring = Ring{};
        wholeScreen = true;
      }
      changed.clear();
      while (applied <= target) {
        try {
          // No list of areas is asked for when the whole screen is uploaded afterwards anyway.
          reader_.ApplyFrame(applied, canvas, wholeScreen ? nullptr : &changed);
        } catch (const RecordingFormatError& e) {
          damage = e.what();
          std::fprintf(stderr, "quorvane-play: %s: %s; playing up to the frame before\n", reader_.Path().c_str(),
                       damage.c_str());
          // Lowering the limit keeps later passes from trying the damaged frame again, and from
          // waiting for it. When frame 0 fails it becomes 0 and the whole painting step is skipped
          // from then on.
          playable = applied;
          break;
        }
        const RecordingFrame& f = frames[applied];
        // The end is a position in the recording, not a clock time: a click in the frame at 2000
        // ms shows until 2600, and a pause holds it on the screen. A later click replaces an
        // earlier one.
        if (f.ClickCode) ring = Ring{f.ClickCode, f.CursorX, f.CursorY, schedule.FrameTimeMs(applied) + RingMs};
        ++applied;
        redraw = true;
      }
      // At 32 bits the canvas rows already are the texture's blue, green, red, unused bytes.
      auto upload = [&](int32_t x, int32_t y, int32_t bw, int32_t bh) {
        const SDL_Rect r{x, y, bw, bh};
        if (reader_.BitsPerPixel() == 32) {
          SDL_UpdateTexture(screen.get(), &r, canvas.Row(y) + 4 * static_cast<size_t>(x), canvas.Stride());
          return;
        }
        // Rows are packed without gaps, so the pitch is the area's width in words for Convert and
        // four times that, in bytes, for SDL.
        staging.resize(static_cast<size_t>(bw) * bh);
        converter.Convert(canvas, x, y, bw, bh, staging.data(), bw);
        SDL_UpdateTexture(screen.get(), &r, staging.data(), bw * 4);
      };
      if (wholeScreen) {
        upload(0, 0, w, h);
        wholeScreen = false;
        redraw = true;
      } else {
        for (const RegionBlock& b : changed) upload(b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top);
      }
    }
    const bool ringShown = ring.code && position < ring.until;

    std::string next = "Quorvane - " + name_ + " - " + TimeText(static_cast<int32_t>(position)) + " / " +
                       TimeText(static_cast<int32_t>(schedule.TotalMs()));
    if (clock_.Paused()) next += " - paused";
    if (clock_.StatusShown())
      next += " - frame " + std::to_string(applied) + "/" + std::to_string(frames.size());
    if (!damage.empty()) next += " - damaged after frame " + std::to_string(playable);
    // The title is handed to the window system only when its text differs, not on every pass.
    if (next != title) {
      title = next;
      SDL_SetWindowTitle(window.get(), title.c_str());
    }

    if (clock_.Generation() != generation) {
      generation = clock_.Generation();
      sound.Resync(position, clock_.Paused());
      redraw = true;
    }
    sound.Feed();

    if (redraw) {
      int ow = 0, oh = 0;
      SDL_GetRendererOutputSize(renderer.get(), &ow, &oh);
      // The picture keeps its shape and is centred between black bars: 1920x1080 in an output of
      // 1000x540 has scale 0.5, is 960 wide and starts at x = 20.
      const double scale = std::min(static_cast<double>(ow) / w, static_cast<double>(oh) / h);
      const SDL_Rect dst{static_cast<int>((ow - w * scale) / 2), static_cast<int>((oh - h * scale) / 2),
                         static_cast<int>(w * scale), static_cast<int>(h * scale)};
      SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
      SDL_RenderClear(renderer.get());
      SDL_RenderCopy(renderer.get(), screen.get(), nullptr, &dst);
      auto overlay = [&](SDL_Texture* t, const PointerShape& s, int32_t x, int32_t y) {
        // Only the position is scaled; the mark keeps its own size in a shrunken window.
        // Subtracting the hot spot puts the shape's active point, not its corner, on the recorded
        // place.
        const SDL_Rect r{dst.x + static_cast<int>(x * scale) - s.HotX, dst.y + static_cast<int>(y * scale) - s.HotY,
                         s.Width, s.Height};
        SDL_RenderCopy(renderer.get(), t, nullptr, &r);
      };
      if (ringShown) overlay(rings[ring.code == 2].get(), ringShapes[ring.code == 2], ring.x, ring.y);
      // Drawn after the ring so that the arrow lies on top of it.
      if (applied > 0) overlay(arrow.get(), arrowShape, frames[applied - 1].CursorX, frames[applied - 1].CursorY);
      SDL_RenderPresent(renderer.get());
      redraw = false;
    }

    // Sleep until the next frame is due, the click mark ends, or a key comes.
    int64_t wait = 250;
    // This can be zero or negative when painting took longer than a frame's interval; the wait is
    // therefore raised to at least 1 ms below. While paused no frame falls due.
    if (!clock_.Paused() && applied < playable) wait = std::min(wait, schedule.FrameTimeMs(applied) - position);
    if (ringShown) wait = std::min(wait, ring.until - position);
    // Wakes at the next full second: at position 12340 that is in 660 ms.
    if (!clock_.Paused()) wait = std::min<int64_t>(wait, 1000 - position % 1000);  // the clock in the title
    SDL_Event ev;
    bool got = SDL_WaitEventTimeout(&ev, static_cast<int>(std::max<int64_t>(wait, 1)));
    // Empties the queue before the next pass, so several quick key presses cost one repaint. Each
    // key gets the time at which it is handled.
    while (got) {
      const int64_t t = static_cast<int64_t>(SDL_GetTicks64());
      if (ev.type == SDL_QUIT) return 0;
      if (ev.type == SDL_KEYDOWN && !clock_.HandleKey(KeyOf(ev.key.keysym.sym), t)) return 0;
      if (ev.type == SDL_WINDOWEVENT) redraw = true;
      if (ev.type == SDL_RENDER_TARGETS_RESET || ev.type == SDL_RENDER_DEVICE_RESET) wholeScreen = redraw = true;
      got = SDL_PollEvent(&ev);
    }
    // A ring that was on the screen and has ended during the wait needs one more drawing to erase
    // it. The position is read afresh because time has passed and a key may have moved it.
    if (ringShown && !(ring.code && clock_.PositionMs(static_cast<int64_t>(SDL_GetTicks64())) < ring.until))
      redraw = true;
  }
}

}  // namespace quorvane
