// libFuzzer target: any bytes as a recording file, read as the player reads one. The stub is
// found from its own headers, every frame is checked, painted and converted to the display's
// pixels, the sound is decoded with a jump back, and --info's report is written.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "FuzzInputFile.h"
#include "format/RecordingFormatError.h"
#include "format/RecordingReader.h"
#include "player/AudioTimeline.h"
#include "player/InfoReport.h"
#include "player/RgbConverter.h"

using namespace quorvane;

namespace {

// Screens larger than this are checked but not painted: zeroing half a gigabyte for every input
// would slow the search to a crawl without reaching any other code.
constexpr int64_t PaintedImageLimit = int64_t{16} << 20;

void Walk(const RecordingReader& r) {
  const auto& frames = r.Frames();
  const bool paint = r.Header().ImageSize <= PaintedImageLimit;
  FrameCanvas canvas = paint ? r.NewCanvas() : FrameCanvas();
  const RgbConverter converter(r.BitsPerPixel(), r.ColourTable());
  std::vector<RegionBlock> changed;
  std::vector<uint32_t> pixels;
  for (size_t i = 0; i < frames.size(); ++i) {
    try {
      r.CheckFrame(i);
      if (!paint) continue;
      changed.clear();
      r.ApplyFrame(i, canvas, &changed);
    } catch (const RecordingFormatError&) {
      break;  // the player stops at the first damaged packet
    }
    for (const RegionBlock& b : changed) {
      const int32_t w = b.Right - b.Left, h = b.Bottom - b.Top;
      pixels.resize(static_cast<size_t>(w) * h);
      converter.Convert(canvas, b.Left, b.Top, w, h, pixels.data(), w);
    }
  }
  if (paint && canvas.Height() > 0) {  // the last screen row by row, as --png writes it
    pixels.resize(static_cast<size_t>(canvas.Width()));
    for (int32_t y = 0; y < canvas.Height(); ++y)
      converter.Convert(canvas, 0, y, canvas.Width(), 1, pixels.data(), canvas.Width());
  }

  const AudioTimeline audio = AudioTimeline::FromRecording(r);
  int16_t samples[1600];
  for (int64_t at = 0; at < audio.SampleCount();) {
    const size_t n = audio.Read(at, samples, std::size(samples));
    if (n == 0) std::abort();  // a sample inside the stream must be there
    at += static_cast<int64_t>(n);
  }
  if (audio.SampleCount() > 0) audio.Read(audio.SampleCount() / 2, samples, std::size(samples));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInputFile::Write(data, size);
  try {
    const RecordingReader r = RecordingReader::Open(FuzzInputFile::Path());
    Walk(r);
    std::string report;
    InfoReport::Print(r, report);
  } catch (const RecordingFormatError&) {
  }
  return 0;
}
