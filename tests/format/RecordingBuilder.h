#pragma once
// Builds recording files for tests byte by byte with the core's encoders and zlib, so that the
// reader is checked against the layout and not against the recorder that writes it.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "format/FrameRecord.h"
#include "format/RecordingHeader.h"
#include "format/RegionBlock.h"
#include "util/ByteOrder.h"
#include "util/RowStride.h"

namespace quorvane::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes Deflate(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw std::runtime_error("compress2 failed");
  out.resize(size);
  return out;
}

inline void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

class RecordingBuilder {
 public:
  RecordingBuilder(int32_t width, int32_t height, int32_t bits, bool sound = false) : bits_(bits) {
    header.Width = width;
    header.Height = height;
    header.Stride = RowStride(width * bits);
    header.ImageSize = header.Stride * height;
    header.DibHeaderSize = bits <= 8 ? 40 + 4 * (1 << bits) : 40;
    header.HasSound = sound ? 1 : 0;
    header.StartTime = 46371.5;  // 15 December 2026, noon
    dib.assign(static_cast<size_t>(header.DibHeaderSize), 0);
    le::PutU32(dib.data(), 40);
    le::PutI32(dib.data() + 4, width);
    le::PutI32(dib.data() + 8, -height);
    le::PutU16(dib.data() + 12, 1);
    le::PutU16(dib.data() + 14, static_cast<uint16_t>(bits));
    for (int i = 0; bits <= 8 && i < (1 << bits); ++i) {
      dib[40 + 4 * i] = static_cast<uint8_t>(i * 7);        // blue
      dib[40 + 4 * i + 1] = static_cast<uint8_t>(255 - i);  // green
      dib[40 + 4 * i + 2] = static_cast<uint8_t>(i * 3);    // red
    }
    screen_.assign(static_cast<size_t>(header.ImageSize), 0);
  }

  int32_t Bits() const { return bits_; }
  const Bytes& Screen() const { return screen_; }  // the screen after the last frame added

  // One RegionBlock with its rows, as it lies in a packet.
  Bytes Region(const RegionBlock& b, const Bytes& rows) const {
    Bytes out(RegionBlock::HeadSize);
    b.Encode(out.data());
    Append(out, rows);
    return out;
  }

  // Rows for a block, filled from a seed; also painted into the expected screen.
  Bytes PaintRegion(const RegionBlock& b, uint32_t seed) {
    const size_t stride = static_cast<size_t>(RowStride((b.Right - b.Left) * bits_));
    Bytes rows(stride * static_cast<size_t>(b.Bottom - b.Top));
    uint32_t x = seed * 2654435761u + 1;
    for (auto& v : rows) {
      x = x * 1103515245u + 12345u;
      v = static_cast<uint8_t>(x >> 16);
    }
    if (bits_ == 32)
      for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 0;
    if (bits_ == 16)
      for (size_t i = 1; i < rows.size(); i += 2) rows[i] &= 0x7F;
    const size_t column = static_cast<size_t>(RowStride(b.Left * bits_));
    for (int32_t y = b.Top; y < b.Bottom; ++y)
      std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>((y - b.Top) * stride), stride,
                  screen_.begin() + static_cast<std::ptrdiff_t>(y * static_cast<size_t>(header.Stride) + column));
    return Region(b, rows);
  }

  // A frame record with an already compressed packet.
  void AddRaw(const Bytes& compressed, int32_t x = 0, int32_t y = 0, uint8_t click = 0, const Bytes& audio = {}) {
    FrameRecord r;
    r.PacketSize = static_cast<int32_t>(compressed.size());
    r.CursorX = x;
    r.CursorY = y;
    r.ClickCode = click;
    r.AudioSize = static_cast<uint16_t>(audio.size());
    const size_t at = frames_.size();
    frames_.resize(at + FrameRecord::Size);
    r.Encode(frames_.data() + at);
    Append(frames_, audio);
    Append(frames_, compressed);
    recordEnds_.push_back(frames_.size());
    ++count_;
  }
  // A frame record whose packet holds `packet` (RegionBlocks back to back).
  void AddFrame(const Bytes& packet, int32_t x = 0, int32_t y = 0, uint8_t click = 0, const Bytes& audio = {}) {
    AddRaw(Deflate(packet), x, y, click, audio);
  }

  int32_t FrameCount() const { return count_; }
  // Offset, within Bytes(), of the first frame record and of the end of record i.
  size_t FramesOffset() const { return stub.size() + RecordingHeader::Size + dib.size(); }
  size_t RecordEnd(size_t i) const { return FramesOffset() + recordEnds_.at(i); }

  // The file: stub, header (FrameCount/DurationMs as given), DibHeader, records.
  Bytes File(int32_t frameCount, int32_t durationMs) const {
    Bytes out = stub;
    RecordingHeader h = header;
    h.FrameCount = frameCount;
    h.DurationMs = durationMs;
    const size_t at = out.size();
    out.resize(at + RecordingHeader::Size);
    h.Encode(out.data() + at);
    Append(out, dib);
    Append(out, frames_);
    return out;
  }
  Bytes Finished(int32_t durationMs = 1000) const { return File(count_, durationMs); }
  Bytes Unfinished() const { return File(0, RecordingHeader::UnfinishedDuration); }

  RecordingHeader header;
  Bytes dib;
  Bytes stub;

 private:
  int32_t bits_;
  Bytes screen_;
  Bytes frames_;
  std::vector<size_t> recordEnds_;
  int32_t count_ = 0;
};

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace quorvane::testing
