#include "player/PlaybackMemory.h"

#include "util/RowStride.h"

namespace quorvane {

namespace {
// Rounded away from the verdict: the need up, what is left down.
std::string Mebibytes(int64_t bytes, bool up) {
  return std::to_string((bytes + (up ? (1 << 20) - 1 : 0)) >> 20) + " MiB";
}
}  // namespace

int64_t PlaybackMemory::PictureBytes(const RecordingReader& reader, int32_t pictures) {
  const RecordingHeader& h = reader.Header();
  // The reader has checked both sides against its limit: these products stay far from overflow.
  const int64_t canvas = int64_t{RowStride(h.Width * reader.BitsPerPixel())} * h.Height;
  const int64_t words = int64_t{h.Width} * h.Height * 4;
  return canvas + reader.MaxPacketBytes() + pictures * words;
}

std::string PlaybackMemory::Shortfall(const RecordingReader& reader, int32_t pictures,
                                      std::optional<int64_t> availableBytes) {
  const int64_t needed = PictureBytes(reader, pictures);
  if (!availableBytes || *availableBytes >= needed) return {};
  const RecordingHeader& h = reader.Header();
  return "playing the " + std::to_string(h.Width) + "x" + std::to_string(h.Height) + " screen needs " +
         std::to_string(needed) + " bytes (" + Mebibytes(needed, true) + ") of memory for its pictures, and only " +
         std::to_string(*availableBytes) + " bytes (" + Mebibytes(*availableBytes, false) + ") are available";
}

}  // namespace quorvane
