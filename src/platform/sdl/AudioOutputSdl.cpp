/*
 * Plays an AudioTimeline through SDL's audio queue. Feed tops the queue up from next_, the next
 * sample to queue, and Resync empties it and restarts from a new position; without an open device
 * both do nothing. Feed has to be called again before the queue runs dry.
 */
#include "platform/sdl/AudioOutputSdl.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "platform/alsa/AlsaMessagesAlsa.h"

namespace quorvane {

AudioOutputSdl::AudioOutputSdl(const AudioTimeline& timeline) : timeline_(timeline) {}

AudioOutputSdl::~AudioOutputSdl() {
  if (device_) SDL_CloseAudioDevice(device_);
}

bool AudioOutputSdl::Open() {
  SilenceAlsaLibraryMessages();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "quorvane-play: no sound: %s\n", SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = AudioTimeline::SampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts our 8000 Hz mono to whatever the device takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    std::fprintf(stderr, "quorvane-play: no sound: %s\n", SDL_GetError());
    return false;
  }
  return true;
}

void AudioOutputSdl::Resync(int64_t positionMs, bool paused) {
  if (!device_) return;
  // The device stays paused while the queue is replaced, so it resumes with samples from the new
  // position already waiting.
  SDL_PauseAudioDevice(device_, 1);
  SDL_ClearQueuedAudio(device_);
  next_ = AudioTimeline::SampleAt(positionMs);
  if (!paused) {
    Feed();
    SDL_PauseAudioDevice(device_, 0);
  }
}

void AudioOutputSdl::Feed() {
  if (!device_) return;
  // Half a second is 4000 samples or 8000 bytes; an empty queue gets there with three full chunks
  // of 1600 samples.
  constexpr uint32_t ahead = AudioTimeline::SampleRate / 2 * sizeof(int16_t);
  int16_t chunk[AudioTimeline::SampleRate / 5];
  while (SDL_GetQueuedAudioSize(device_) < ahead) {
    const size_t count = timeline_.Read(next_, chunk, std::size(chunk));
    if (count == 0) break;
    // next_ moves only after the chunk is queued, so a refused one is read again by the next call.
    if (SDL_QueueAudio(device_, chunk, static_cast<uint32_t>(count * sizeof(int16_t))) != 0) break;
    next_ += static_cast<int64_t>(count);
  }
}

}  // namespace quorvane
