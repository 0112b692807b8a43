// Writes the recording bench/export-speed.sh exports: a terminal at work (lines typed a few
// characters a tick, bursts of output that scroll the whole screen), with a moving pointer,
// clicks, and a 440 Hz tone as its sound. With --raw it also writes the same screens as raw
// bgr0 pictures to stdout, one per frame, for ffmpeg to encode as the floor to compare with.
//
//   export_scene STUB OUT WIDTH HEIGHT FPS SECONDS [--raw]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "format/RecordingBuilder.h"
#include "player/GsmTone.h"

using namespace quorvane;
using testing::Bytes;

namespace {

constexpr uint32_t Background = 0x1E1E1E;
constexpr int CellW = 9, CellH = 18;

// A glyph-like pattern for character `c` in a cell.
bool Ink(uint32_t c, int x, int y) {
  if (x == 0 || x >= CellW - 1 || y < 3 || y >= CellH - 3) return false;
  const uint32_t h = (c * 2654435761u) ^ static_cast<uint32_t>(x * 73 + y * 151);
  return ((h >> 7) % 5) < 2;
}

void WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n <= 0) {
      std::perror("export_scene: write");
      std::exit(1);
    }
    p += n, size -= static_cast<size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: export_scene STUB OUT WIDTH HEIGHT FPS SECONDS [--raw]\n");
    return 2;
  }
  const int32_t w = std::atoi(argv[3]), h = std::atoi(argv[4]), fps = std::atoi(argv[5]);
  const int32_t seconds = std::atoi(argv[6]);
  const bool raw = argc > 7 && std::string(argv[7]) == "--raw";
  testing::RecordingBuilder rec(w, h, 32, true);
  rec.stub = testing::ReadFile(argv[1]);
  std::vector<uint32_t> screen(static_cast<size_t>(w) * h, Background);
  const int columns = w / CellW, rows = h / CellH;
  const int frames = fps * seconds;
  // The sound: 8000 samples a second in 320-sample blocks, handed over with the frames.
  const size_t blocks = static_cast<size_t>(seconds) * 8000 / 320;
  const Bytes tone = testing::EncodeTone(blocks);
  size_t blocksGiven = 0;
  int row = 0, column = 0;
  uint32_t character = 1;
  auto band = [&](int32_t top, int32_t bottom) {
    Bytes rows(static_cast<size_t>(bottom - top) * w * 4);
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t p = screen[static_cast<size_t>(y) * w + x];
        uint8_t* o = rows.data() + (static_cast<size_t>(y - top) * w + x) * 4;
        o[0] = p & 0xFF, o[1] = p >> 8 & 0xFF, o[2] = p >> 16 & 0xFF, o[3] = 0;
      }
    return rec.Region({0, top, w, bottom}, rows);
  };
  auto type = [&](uint32_t colour) {
    for (int y = 0; y < CellH; ++y)
      for (int x = 0; x < CellW; ++x)
        screen[static_cast<size_t>(row * CellH + y) * w + column * CellW + x] =
            Ink(character, x, y) ? colour : Background;
    ++character;
    if (++column == columns) column = 0, ++row;
  };
  auto scroll = [&](int lines) {
    const size_t shift = static_cast<size_t>(lines) * CellH * w;
    std::copy(screen.begin() + static_cast<ptrdiff_t>(shift), screen.begin() + static_cast<ptrdiff_t>(rows) * CellH * w,
              screen.begin());
    std::fill(screen.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(rows) * CellH * w - shift), screen.end(),
              Background);
    row -= lines;
  };
  for (int f = 0; f < frames; ++f) {
    Bytes packet;
    const int firstRow = row;
    if (f == 0) {
      packet = band(0, h);
    } else if (f % (5 * fps) == 0) {
      // A command's output: a screenful of lines, scrolled.
      for (int i = 0; i < 20 * columns / 2; ++i) {
        if (row >= rows) scroll(row - rows + 1);
        type(0x9FD79F);
      }
      if (row >= rows) scroll(row - rows + 1);
      packet = band(0, h);
    } else {
      for (int i = 0; i < 6; ++i) {
        if (row >= rows) scroll(1);
        type(0xD0D0D0);
      }
      packet = row < firstRow ? band(0, h) : band(firstRow * CellH, std::min(h, (row + 1) * CellH));
    }
    // The sound handed over with this frame: as many whole blocks as are due by its end.
    const size_t due = std::min(blocks, static_cast<size_t>(f + 1) * blocks / frames);
    const Bytes audio(tone.begin() + static_cast<ptrdiff_t>(blocksGiven * 65),
                      tone.begin() + static_cast<ptrdiff_t>(due * 65));
    blocksGiven = due;
    const int32_t px = w / 2 + static_cast<int32_t>(w / 3 * std::sin(f / 40.0));
    const int32_t py = h / 2 + static_cast<int32_t>(h / 3 * std::cos(f / 55.0));
    rec.AddFrame(packet, px, py, f % (3 * fps) == 0 ? 1 : 0, audio);
    if (raw) WriteAll(1, screen.data(), screen.size() * 4);
  }
  testing::WriteFile(argv[2], rec.Finished(seconds * 1000));
  return 0;
}
