#pragma once
// The recording the sound tests play: ten seconds of a 440 Hz tone over one still picture.
#include <cstdint>

#include "format/RecordingBuilder.h"
#include "player/GsmTone.h"

namespace quorvane::testing {

// Its length, for RecordingBuilder::Finished.
inline constexpr int32_t ToneRecordingMs = 10000;

// A 64x48 picture painted once, then ten seconds at ten frames a second with the tone handed
// over as the microphone does: 15 blocks (0.6 s) every 6 frames. The caller adds the stub.
inline RecordingBuilder ToneRecording() {
  RecordingBuilder rec(64, 48, 32, true);
  rec.AddFrame(rec.PaintRegion({0, 0, 64, 48}, 1));
  const Bytes tone = EncodeTone(16 * 15);
  auto next = tone.begin();
  for (int f = 1; f < 100; ++f) {
    Bytes audio;
    if (f % 6 == 0) audio.assign(next, next + 15 * 65), next += 15 * 65;
    rec.AddFrame({}, f, f, 0, audio);
  }
  return rec;
}

}  // namespace quorvane::testing
