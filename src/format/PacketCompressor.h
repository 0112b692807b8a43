#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quorvane {

// Compresses one FramePacket into one independent zlib stream (RFC 1950) that starts with the
// bytes 0x78 0x9C and ends with the packet's Adler-32. Built with libdeflate where it is there
// (QUORVANE_WITH_LIBDEFLATE), else with zlib at its default level, fed and drained in pieces of
// 32768 bytes. An empty packet gives the same 8 bytes either way, without compressing anything.
class PacketCompressor {
 public:
  static constexpr size_t PieceSize = 32768;
  // libdeflate's levels, measured on recorded screens (bench/compress_levels): a terminal's
  // packets (a few hundred KB) at level 6 are 2.3 times as fast as zlib's default and 14% larger.
  // Large packets (a dragged window, a scrolled page, a whole screen) take level 1: on a web page
  // scrolled over a photo-like background it is 1.9 times as fast as level 4 and 5% larger (7%
  // larger than zlib's default, at 4.9 times its speed); on a terminal dragged over a black
  // screen 1.4 times as fast and 23% larger. A large change is where a tick can outlast the
  // timer, so speed comes first there.
  static constexpr int SmallPacketLevel = 6;
  static constexpr int LargePacketLevel = 1;
  static constexpr size_t LargePacketBytes = size_t{1} << 20;

  PacketCompressor();
  ~PacketCompressor();
  PacketCompressor(const PacketCompressor&) = delete;
  PacketCompressor& operator=(const PacketCompressor&) = delete;

  // Appends the zlib stream of `packet` to `out` (which is emptied first).
  void Compress(const std::vector<uint8_t>& packet, std::vector<uint8_t>& out);
  void Compress(const uint8_t* packet, size_t size, std::vector<uint8_t>& out);

  // The stream of an empty packet.
  static constexpr uint8_t EmptyStream[8] = {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};

  // Which library compresses, for the benchmarks' reports.
  static const char* LibraryName();

 private:
  // The stream of a packet that is not empty, into `out` (empty).
  void CompressStream(const uint8_t* packet, size_t size, std::vector<uint8_t>& out);

  struct Engine;
  std::unique_ptr<Engine> engine_;
};

}  // namespace quorvane
