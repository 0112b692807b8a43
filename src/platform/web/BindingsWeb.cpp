// The C functions the page's script calls (PlayerSessionWeb behind a small handle each): plain
// numbers and pointers into the module's memory, so no binding library is needed.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "format/RecordingFormatError.h"
#include "platform/web/PlayerSessionWeb.h"

using quorvane::PlayerSessionWeb;

namespace {

std::vector<std::unique_ptr<PlayerSessionWeb>> sessions;
std::string lastError;
int32_t dirty[4];
std::vector<int16_t> samples;

PlayerSessionWeb& At(int32_t handle) { return *sessions[static_cast<size_t>(handle)]; }

}  // namespace

extern "C" {

// Opens the recording at `path` (in the module's file system); -1 with qv_last_error() on failure.
EMSCRIPTEN_KEEPALIVE int32_t qv_open(const char* path) {
  try {
    sessions.push_back(std::make_unique<PlayerSessionWeb>(path));
    return static_cast<int32_t>(sessions.size() - 1);
  } catch (const std::exception& e) {
    lastError = e.what();
    return -1;
  }
}
EMSCRIPTEN_KEEPALIVE const char* qv_last_error() { return lastError.c_str(); }
EMSCRIPTEN_KEEPALIVE void qv_close(int32_t h) { sessions[static_cast<size_t>(h)].reset(); }

EMSCRIPTEN_KEEPALIVE int32_t qv_width(int32_t h) { return At(h).Reader().Header().Width; }
EMSCRIPTEN_KEEPALIVE int32_t qv_height(int32_t h) { return At(h).Reader().Header().Height; }
EMSCRIPTEN_KEEPALIVE int32_t qv_bits(int32_t h) { return At(h).Reader().BitsPerPixel(); }
EMSCRIPTEN_KEEPALIVE int32_t qv_frames(int32_t h) { return static_cast<int32_t>(At(h).Reader().Frames().size()); }
EMSCRIPTEN_KEEPALIVE int32_t qv_playable(int32_t h) { return static_cast<int32_t>(At(h).PlayableFrames()); }
EMSCRIPTEN_KEEPALIVE double qv_frame_time_ms(int32_t h, int32_t frame) {
  return static_cast<double>(At(h).Schedule().FrameTimeMs(static_cast<size_t>(frame)));
}
EMSCRIPTEN_KEEPALIVE double qv_total_ms(int32_t h) { return static_cast<double>(At(h).Schedule().TotalMs()); }
EMSCRIPTEN_KEEPALIVE int32_t qv_frame_at(int32_t h, double ms) {
  return static_cast<int32_t>(At(h).Schedule().FrameAt(static_cast<int64_t>(ms)));
}
EMSCRIPTEN_KEEPALIVE int32_t qv_finished(int32_t h) { return At(h).Reader().Finished() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE const char* qv_problem(int32_t h) { return At(h).Problem().c_str(); }
EMSCRIPTEN_KEEPALIVE int32_t qv_click_code(int32_t h, int32_t frame) {
  return At(h).Reader().Frames()[static_cast<size_t>(frame)].ClickCode;
}

// Draws the moment `ms`; qv_dirty() then points at x, y, w, h of what changed.
EMSCRIPTEN_KEEPALIVE int32_t qv_show(int32_t h, double ms) {
  try {
    At(h).ShowAt(static_cast<int64_t>(ms), dirty);
  } catch (const std::exception& e) {
    lastError = e.what();
    dirty[2] = 0;
  }
  return static_cast<int32_t>(At(h).FrameShown());
}
EMSCRIPTEN_KEEPALIVE const int32_t* qv_dirty() { return dirty; }
EMSCRIPTEN_KEEPALIVE const uint8_t* qv_rgba(int32_t h) { return At(h).Rgba(); }

EMSCRIPTEN_KEEPALIVE int32_t qv_index_step(int32_t h, double bytes) {
  try {
    return At(h).IndexStep(static_cast<int64_t>(bytes)) ? 1 : 0;
  } catch (const std::exception& e) {
    lastError = e.what();
    return -1;
  }
}
EMSCRIPTEN_KEEPALIVE int32_t qv_snapshot_count(int32_t h) { return static_cast<int32_t>(At(h).Snapshots().Count()); }
EMSCRIPTEN_KEEPALIVE double qv_snapshot_bytes(int32_t h) { return static_cast<double>(At(h).Snapshots().Bytes()); }

EMSCRIPTEN_KEEPALIVE double qv_sample_count(int32_t h) { return static_cast<double>(At(h).Audio().SampleCount()); }
EMSCRIPTEN_KEEPALIVE int32_t qv_has_sound(int32_t h) { return At(h).Reader().Header().HasSound; }
// Decodes up to `count` samples from `first` on; qv_samples() points at them. -1: unreadable.
EMSCRIPTEN_KEEPALIVE int32_t qv_read_audio(int32_t h, double first, int32_t count) {
  try {
    samples.resize(static_cast<size_t>(std::max(0, count)));  // a failed allocation is an answer too
    return static_cast<int32_t>(At(h).Audio().Read(static_cast<int64_t>(first), samples.data(), samples.size()));
  } catch (const std::exception& e) {
    lastError = e.what();
    return -1;
  }
}
EMSCRIPTEN_KEEPALIVE const int16_t* qv_samples() { return samples.data(); }

}  // extern "C"
