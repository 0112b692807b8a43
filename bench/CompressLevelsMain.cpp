// The packets of real recordings compressed again with zlib and libdeflate at several levels:
// bytes against the packets' raw size and MB/s of raw packet, on one core. It chose the level
// of PacketCompressor.
//
//   compress_levels RECORDING...        (recordings of quorvane-record, e.g. of the scenes of
//                                        bench/record_vs_ffmpeg.sh, which keeps them with KEEP=DIR)
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "format/RecordingReader.h"
#include "format/StubLocator.h"

#ifdef QUORVANE_WITH_LIBDEFLATE
#include <libdeflate.h>
#endif

using namespace quorvane;

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
  double seconds = 0;
  size_t bytes = 0;
};

Result Zlib(const std::vector<std::vector<uint8_t>>& packets, int level) {
  Result r;
  std::vector<uint8_t> out;
  const auto start = Clock::now();
  for (const auto& p : packets) {
    uLongf size = compressBound(static_cast<uLong>(p.size()));
    out.resize(size);
    compress2(out.data(), &size, p.data(), static_cast<uLong>(p.size()), level);
    r.bytes += size;
  }
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return r;
}

#ifdef QUORVANE_WITH_LIBDEFLATE
Result Libdeflate(const std::vector<std::vector<uint8_t>>& packets, int level) {
  Result r;
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  std::vector<uint8_t> out;
  const auto start = Clock::now();
  for (const auto& p : packets) {
    out.resize(libdeflate_zlib_compress_bound(c, p.size()));
    r.bytes += libdeflate_zlib_compress(c, p.data(), p.size(), out.data(), out.size());
  }
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  libdeflate_free_compressor(c);
  return r;
}
#endif

void Print(const char* name, int level, const Result& r, size_t raw) {
  std::printf("  %-10s %2d  %8.2f%% of raw  %8.1f MB/s\n", name, level, 100.0 * r.bytes / raw, raw / 1e6 / r.seconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: compress_levels RECORDING...\n");
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    const RecordingReader reader = RecordingReader::Open(argv[i], StubLocator::Length(std::string(argv[i])));
    std::vector<std::vector<uint8_t>> packets;
    size_t raw = 0;
    for (size_t f = 0; f < reader.Frames().size(); ++f) {
      packets.push_back(reader.ReadPacket(f));
      raw += packets.back().size();
    }
    std::printf("%s: %zu packets, %.1f MB raw\n", argv[i], packets.size(), raw / 1e6);
    if (raw == 0) continue;
    for (int level : {1, 3, 6}) Print("zlib", level, Zlib(packets, level), raw);
#ifdef QUORVANE_WITH_LIBDEFLATE
    for (int level : {1, 2, 3, 4, 6}) Print("libdeflate", level, Libdeflate(packets, level), raw);
#endif
  }
  return 0;
}
