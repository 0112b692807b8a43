#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvane {

// Compresses one FramePacket into one independent zlib stream: default level, 15 window bits,
// memory level 8, default strategy, fed and drained in pieces of 32768 bytes.
class PacketCompressor {
 public:
  static constexpr size_t PieceSize = 32768;

  // Appends the zlib stream of `packet` to `out` (which is emptied first).
  void Compress(const std::vector<uint8_t>& packet, std::vector<uint8_t>& out);

 private:
  std::vector<uint8_t> piece_ = std::vector<uint8_t>(PieceSize);
};

}  // namespace quorvane
