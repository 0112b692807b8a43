// libFuzzer target: any bytes as a recording file, rendered as the exporter renders it, without
// an encoder: every output picture of the clip is brought up by ScreenRenderer with the pointer
// and the click rings laid on (a file may put them anywhere), and scaled by PictureScaler with
// the marks painted at the scale. The last two bytes choose the scaled width.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzInputFile.h"
#include "export/FrameTiming.h"
#include "export/PictureScaler.h"
#include "export/ScreenRenderer.h"
#include "format/RecordingFormatError.h"
#include "format/RecordingReader.h"
#include "player/PlaybackSchedule.h"

using namespace quorvane;

namespace {

// Larger screens are left to the reader's target: rendering them would slow the search down.
constexpr int64_t RenderedPixelLimit = int64_t{1} << 20;
// A header may claim hours; the first pictures reach every path.
constexpr size_t PictureLimit = 64;

void Render(const RecordingReader& r, int32_t scaledWidth) {
  const RecordingHeader& h = r.Header();
  if (r.Frames().empty() || int64_t{h.Width} * h.Height > RenderedPixelLimit) return;
  const PlaybackSchedule schedule =
      PlaybackSchedule::For(r.Frames().size(), r.Finished(), h.FrameCount, h.DurationMs, 0);
  std::optional<FrameTiming> timing;
  try {
    timing.emplace(schedule, 0, -1, 10);
  } catch (const std::invalid_argument&) {
    return;
  }
  ScreenRenderer renderer(r, schedule, true, true);
  const int32_t height = static_cast<int32_t>(std::max<int64_t>(1, int64_t{h.Height} * scaledWidth / h.Width));
  std::optional<PictureScaler> scaler;
  if (height <= 4096) scaler.emplace(h.Width, h.Height, scaledWidth, height);
  std::vector<std::pair<int32_t, int32_t>> rows;
  const size_t pictures = std::min(timing->OutputFrames(), PictureLimit);
  try {
    for (size_t k = 0; k < pictures; ++k) {
      renderer.ShowFrame(timing->SourceFrame(k));
      const int64_t at = timing->OutputTimeMs(k);
      renderer.Compose(at);
      renderer.TakeChangedRows(rows);
      for (const auto& [top, bottom] : rows)
        if (top < 0 || bottom > h.Height || top > bottom) std::abort();
      if (scaler) {
        scaler->Scale(renderer.Screen());
        renderer.PaintMarks(at, static_cast<double>(scaledWidth) / h.Width, scaler->Picture().data(), scaledWidth,
                            height);
      }
    }
  } catch (const RecordingFormatError&) {
    // The exporter stops at the first damaged packet.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInputFile::Write(data, size);
  const int32_t scaledWidth = size >= 2 ? 1 + ((data[size - 2] << 8 | data[size - 1]) % 2048) : 64;
  try {
    const RecordingReader r = RecordingReader::Open(FuzzInputFile::Path());
    Render(r, scaledWidth);
  } catch (const RecordingFormatError&) {
  }
  return 0;
}
