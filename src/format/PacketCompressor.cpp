#include "format/PacketCompressor.h"

#include <algorithm>
#include <stdexcept>

#ifdef QUORVANE_WITH_LIBDEFLATE
#include <libdeflate.h>
#else
#include <zlib.h>
#endif

namespace quorvane {

#ifdef QUORVANE_WITH_LIBDEFLATE

// libdeflate writes a raw deflate stream between the zlib head and the checksum, which are ours:
// its own zlib wrapper would put level 1 into the head's second byte, and the format's streams
// all start 0x78 0x9C (the level bits are informational).
struct PacketCompressor::Engine {
  Engine()
      : small(libdeflate_alloc_compressor(SmallPacketLevel)), large(libdeflate_alloc_compressor(LargePacketLevel)) {
    if (!small || !large) {
      libdeflate_free_compressor(small);
      libdeflate_free_compressor(large);
      throw std::runtime_error("Cannot start the packet compression (out of memory)");
    }
  }
  ~Engine() {
    libdeflate_free_compressor(small);
    libdeflate_free_compressor(large);
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  libdeflate_compressor* small;
  libdeflate_compressor* large;
  // Output room for the largest packet so far, never zero-filled: a 4K screen's bound is 33 MB.
  std::unique_ptr<uint8_t[]> room;
  size_t roomSize = 0;
};

PacketCompressor::PacketCompressor() : engine_(std::make_unique<Engine>()) {}

void PacketCompressor::CompressStream(const uint8_t* packet, size_t size, std::vector<uint8_t>& out) {
  Engine& e = *engine_;
  libdeflate_compressor* compressor = size >= LargePacketBytes ? e.large : e.small;
  const size_t bound = 2 + libdeflate_deflate_compress_bound(compressor, size) + 4;
  if (bound > e.roomSize) {
    e.room.reset();
    e.room = std::make_unique_for_overwrite<uint8_t[]>(bound);
    e.roomSize = bound;
  }
  uint8_t* room = e.room.get();
  room[0] = 0x78;
  room[1] = 0x9C;
  const size_t body = libdeflate_deflate_compress(compressor, packet, size, room + 2, bound - 6);
  if (body == 0) throw std::runtime_error("The packet compression ran out of room");
  const uint32_t adler = libdeflate_adler32(1, packet, size);
  uint8_t* check = room + 2 + body;
  check[0] = static_cast<uint8_t>(adler >> 24);
  check[1] = static_cast<uint8_t>(adler >> 16);
  check[2] = static_cast<uint8_t>(adler >> 8);
  check[3] = static_cast<uint8_t>(adler);
  out.assign(room, check + 4);
}

const char* PacketCompressor::LibraryName() { return "libdeflate " LIBDEFLATE_VERSION_STRING; }

#else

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

struct PacketCompressor::Engine {
  std::vector<uint8_t> piece = std::vector<uint8_t>(PieceSize);
};

PacketCompressor::PacketCompressor() : engine_(std::make_unique<Engine>()) {}

void PacketCompressor::CompressStream(const uint8_t* packet, size_t size, std::vector<uint8_t>& out) {
  std::vector<uint8_t>& piece = engine_->piece;
  DeflateStream z;
  const uint8_t* input = packet;
  size_t left = size;
  int flush = Z_NO_FLUSH;
  do {
    const size_t take = std::min(left, PieceSize);
    z->next_in = const_cast<Bytef*>(input);
    z->avail_in = static_cast<uInt>(take);
    input += take;
    left -= take;
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    // Drain this piece of input; at the end, until the stream ends with room left over.
    do {
      z->next_out = piece.data();
      z->avail_out = static_cast<uInt>(PieceSize);
      deflate(z.get(), flush);
      out.insert(out.end(), piece.data(), piece.data() + (PieceSize - z->avail_out));
    } while (z->avail_out == 0);
  } while (flush != Z_FINISH);
}

const char* PacketCompressor::LibraryName() { return "zlib " ZLIB_VERSION; }

#endif

PacketCompressor::~PacketCompressor() = default;

void PacketCompressor::Compress(const uint8_t* packet, size_t size, std::vector<uint8_t>& out) {
  out.clear();
  if (size == 0) {
    out.assign(std::begin(EmptyStream), std::end(EmptyStream));
    return;
  }
  CompressStream(packet, size, out);
}

void PacketCompressor::Compress(const std::vector<uint8_t>& packet, std::vector<uint8_t>& out) {
  Compress(packet.data(), packet.size(), out);
}

}  // namespace quorvane
