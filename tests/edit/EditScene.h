#pragma once
// A recording with a known story for the editor's tests, 60 frames of 100 ms:
//   0       the whole picture (a pattern)
//   1..9    a square moving right along the top
//   10..25  nothing painted, a 440 Hz tone from 1.0 s to 2.6 s
//   26..31  bands painted at the bottom
//   32..49  idle: nothing painted, silence, no click (1.8 s)
//   50..59  squares again, left clicks at 52 and 57
// The sound is handed over with the frames as the microphone does: 2.5 blocks of 40 ms a frame.
#include <gsm.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "format/RecordingBuilder.h"
#include "support/FakePlayerStub.h"
#include "util/RowStride.h"

namespace quorvane::testing {

struct EditScene {
  static constexpr int32_t Width = 96, Height = 64, Frames = 60, FrameMs = 100;
  static constexpr int64_t ToneOnMs = 1000, ToneOffMs = 2600;
  static constexpr int32_t IdleFirst = 32, IdleLast = 49;

  static int32_t PointerX(int32_t f) { return 5 + f; }
  static int32_t PointerY(int32_t) { return 40; }
  static uint8_t Click(int32_t f) { return f == 52 || f == 57 ? 1 : 0; }

  // The whole stream of sound, `blocks` blocks of 65 bytes.
  static Bytes Sound(size_t blocks) {
    gsm g = gsm_create();
    int one = 1;
    gsm_option(g, GSM_OPT_WAV49, &one);
    Bytes out(blocks * 65);
    for (size_t b = 0; b < blocks; ++b) {
      gsm_signal s[320];
      for (int i = 0; i < 320; ++i) {
        const size_t n = b * 320 + static_cast<size_t>(i);
        const bool on = n >= ToneOnMs * 8 && n < ToneOffMs * 8;
        s[i] = static_cast<gsm_signal>(on ? 8000 * std::sin(2 * M_PI * 440 * static_cast<double>(n) / 8000) : 0);
      }
      gsm_encode(g, s, out.data() + b * 65);
      gsm_encode(g, s + 160, out.data() + b * 65 + 32);
    }
    gsm_destroy(g);
    return out;
  }

  static RecordingBuilder Build(int32_t bits) {
    RecordingBuilder rec(Width, Height, bits, true);
    rec.stub = quorvane::test::FakePlayerStub();
    const int32_t ppw = bits >= 32 ? 1 : 32 / bits;
    const size_t blocks = Frames * 5 / 2;
    const Bytes sound = Sound(blocks);
    size_t given = 0;
    for (int32_t f = 0; f < Frames; ++f) {
      Bytes packet;
      if (f == 0) {
        Append(packet, rec.PaintRegion({0, 0, Width, Height}, 7));
      } else if (f < 10) {
        const int32_t x = (f * 7) / ppw * ppw;
        Append(packet, rec.PaintRegion({x, 4, x + 16, 20}, static_cast<uint32_t>(f)));
      } else if (f >= 26 && f < 32) {
        Append(packet, rec.PaintRegion({0, 48 + (f - 26), Width, 50 + (f - 26)}, static_cast<uint32_t>(f)));
      } else if (f >= 50) {
        const int32_t x = ((f - 50) * 8) / ppw * ppw;
        Append(packet, rec.PaintRegion({x, 24, x + 12, 36}, static_cast<uint32_t>(f)));
        Append(packet, rec.PaintRegion({0, 40, 8 * ppw, 44}, static_cast<uint32_t>(f + 100)));
      }
      const size_t due = static_cast<size_t>(f + 1) * 5 / 2;
      const Bytes audio(sound.begin() + static_cast<std::ptrdiff_t>(given * 65),
                        sound.begin() + static_cast<std::ptrdiff_t>(due * 65));
      given = due;
      rec.AddFrame(packet, PointerX(f), PointerY(f), Click(f), audio);
    }
    return rec;
  }

  static Bytes File(int32_t bits) { return Build(bits).Finished(Frames * FrameMs); }
};

}  // namespace quorvane::testing
