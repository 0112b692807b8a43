/*
 * Deflates a packet through a fixed output buffer, piece_, that is kept between calls, while the
 * zlib stream itself is new for each packet, so no packet needs an earlier one to inflate.
 */
#include "format/PacketCompressor.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace quorvane {

namespace {
// One deflate stream, ended whatever happens.
class DeflateStream {
 public:
  DeflateStream() {
    if (deflateInit2(&z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("Cannot start the packet compression (out of memory)");
  }
  ~DeflateStream() { deflateEnd(&z_); }
  // A copy would share the inner zlib state and end it twice.
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;
  z_stream* operator->() { return &z_; }
  z_stream* get() { return &z_; }

 private:
  z_stream z_{};
};
}  // namespace

void PacketCompressor::Compress(const std::vector<uint8_t>& packet, std::vector<uint8_t>& out) {
  out.clear();
  DeflateStream z;
  const uint8_t* input = packet.data();
  size_t left = packet.size();
  int flush = Z_NO_FLUSH;
  do {
    const size_t take = std::min(left, PieceSize);
    z->next_in = const_cast<Bytef*>(input);
    z->avail_in = static_cast<uInt>(take);
    input += take;
    left -= take;
    // The last piece carries Z_FINISH: 70000 bytes go in as 32768, 32768 and 4464. An empty packet
    // still makes one pass with it, so it too gives a complete stream.
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    // Drain this piece of input; at the end, until the stream ends with room left over.
    do {
      z->next_out = piece_.data();
      z->avail_out = static_cast<uInt>(PieceSize);
      deflate(z.get(), flush);
      out.insert(out.end(), piece_.data(), piece_.data() + (PieceSize - z->avail_out));
    } while (z->avail_out == 0);
  } while (flush != Z_FINISH);
}

}  // namespace quorvane
