#pragma once
// Recordings with known pictures and sound for the exporter's tests: a smooth scene (a gradient
// and a square that moves a step a frame; at 8 bits, diagonal bands of palette colours that move), every
// frame painted whole, with a 440 Hz tone handed over with the frames as the microphone does.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "format/RecordingBuilder.h"
#include "player/GsmTone.h"
#include "util/ByteOrder.h"

namespace quorvane::testing {

struct Scene {
  static constexpr int32_t Width = 160, Height = 120, Frames = 10, FrameMs = 100;
  static constexpr size_t ToneBlocks = 25;  // 8000 samples: the recording's whole second

  // The pixel at (x, y) of frame f, in the recording's own format (a colour index at 8 bits).
  static uint32_t Pixel(int32_t bits, int32_t x, int32_t y, int32_t f) {
    // Neighbouring indices of the test palette are near colours up to index 36.
    if (bits == 8) return static_cast<uint32_t>(x / 10 + y / 10 + f);
    const bool square = x >= 10 + f * 12 && x < 40 + f * 12 && y >= 44 && y < 76;
    if (square) return 0xF0C020;
    return static_cast<uint32_t>(x * 255 / Width) << 16 | static_cast<uint32_t>(y * 255 / Height) << 8 | 0x60;
  }

  static Bytes Packet(RecordingBuilder& rec, int32_t f) {
    const int32_t bits = rec.Bits();
    const size_t stride = static_cast<size_t>(RowStride(Width * bits));
    Bytes rows(stride * Height);
    for (int32_t y = 0; y < Height; ++y)
      for (int32_t x = 0; x < Width; ++x) {
        const uint32_t p = Pixel(bits, x, y, f);
        if (bits == 8)
          rows[y * stride + x] = static_cast<uint8_t>(p);
        else
          le::PutU32(rows.data() + y * stride + 4 * x, p);
      }
    return rec.Region({0, 0, Width, Height}, rows);
  }

  // The pointer wanders; frame 4 carries a left click.
  static int32_t PointerX(int32_t f) { return 20 + f * 11; }
  static int32_t PointerY(int32_t f) { return 30 + f * 5; }
  static constexpr int32_t ClickFrame = 4;

  // `sound`: the tone handed over with the frames; `stub`: the bytes before the recording.
  static RecordingBuilder Build(int32_t bits, bool sound, const Bytes& stub) {
    RecordingBuilder rec(Width, Height, bits, sound);
    rec.stub = stub;
    const Bytes tone = sound ? EncodeTone(ToneBlocks) : Bytes();
    size_t given = 0;
    for (int32_t f = 0; f < Frames; ++f) {
      const size_t due = sound ? (f + 1) * ToneBlocks / Frames : 0;
      const Bytes audio(tone.begin() + static_cast<ptrdiff_t>(given * 65),
                        tone.begin() + static_cast<ptrdiff_t>(due * 65));
      given = due;
      rec.AddFrame(Packet(rec, f), PointerX(f), PointerY(f), f == ClickFrame ? 1 : 0, audio);
    }
    return rec;
  }
};

// A small PE image as a Windows player stub would be: headers to 0x200, one section of raw data
// behind them to 0x400.
inline Bytes PeStub() {
  Bytes b(0x400, 0);
  b[0] = 'M', b[1] = 'Z';
  const uint32_t pe = 0x80;
  le::PutU32(b.data() + 0x3C, pe);
  b[pe] = 'P', b[pe + 1] = 'E';
  le::PutU16(b.data() + pe + 4, 0x14C);  // i386
  le::PutU16(b.data() + pe + 6, 1);      // one section
  le::PutU16(b.data() + pe + 20, 224);   // optional header
  const uint32_t opt = pe + 24;
  le::PutU16(b.data() + opt, 0x10B);
  le::PutU32(b.data() + opt + 60, 0x200);  // SizeOfHeaders
  le::PutU32(b.data() + opt + 92, 16);     // NumberOfRvaAndSizes
  uint8_t* section = b.data() + opt + 224;
  std::copy_n(".text", 5, section);
  le::PutU32(section + 16, 0x200);  // SizeOfRawData
  le::PutU32(section + 20, 0x200);  // PointerToRawData
  for (size_t i = 0x200; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 31);
  return b;
}

}  // namespace quorvane::testing
