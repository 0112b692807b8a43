#pragma once
// Reads a recording file: the player stub, the RecordingHeader, the DibHeader with its colour
// table and the frame records behind them, and rebuilds the screen at any frame.
//
//   RecordingReader r = RecordingReader::Open("SCR_1.exe");     // stub length from its headers
//   RecordingReader r = RecordingReader::Open("rec.bin", 0);     // no stub at all
//   FrameCanvas screen = r.RebuildAt(r.Frames().size() - 1);     // the last frame's screen
//   screen.Pixels()  // Height rows of Stride bytes, the recording's own row format
//
// Files it reads:
// - finished: FrameCount records are read; bytes behind them are counted as TrailingBytes(),
//   unless they are more frame records: those are read too, and Damaged() says that the header
//   counts fewer than the file holds.
// - unfinished (FrameCount 0, DurationMs 1024, the recorder never stopped): every complete
//   record up to the end of the file.
// - cut inside a frame record, or before FrameCount records: the complete records are kept
//   and Truncated() says so, with the reason in Note().
// - a frame record head that makes no sense (negative or impossible PacketSize, an unknown
//   ClickCode): the records before it are kept, Damaged() is true and Note() says where.
// Open() throws RecordingFormatError when the file holds no readable recording (no stub, a
// header or DibHeader that contradicts itself or the file); ApplyFrame() and RebuildAt() throw
// it for a packet that is not a complete zlib stream, inflates beyond what one screen can
// change, or holds a region outside the screen. Every size is checked before anything is
// allocated or read, so no input makes it allocate more than a few screens.
//
// The reader keeps the file open. Reading methods are const but share one file position and
// scratch buffers: use one reader from one thread at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "format/FrameCanvas.h"
#include "format/RecordingFrame.h"
#include "format/RecordingHeader.h"

namespace quorvane {

class InputFile;

class RecordingReader {
 public:
  // The largest screen accepted, in bytes of one image (an 8K screen at 32 bits takes 133 MB).
  static constexpr int64_t MaxImageSize = int64_t{1} << 29;
  // The widest and tallest screen accepted: far beyond any display, and small enough that a
  // screen's picture fits in memory.
  static constexpr int32_t MaxSide = 16384;

  // `stubLength` < 0: find it from the stub's own ELF or PE headers.
  static RecordingReader Open(const std::string& path, int64_t stubLength = -1);

  RecordingReader(RecordingReader&&) noexcept;
  RecordingReader& operator=(RecordingReader&&) noexcept;
  ~RecordingReader();

  const std::string& Path() const { return path_; }
  int64_t FileSize() const { return fileSize_; }
  int64_t StubLength() const { return stubLength_; }
  const RecordingHeader& Header() const { return header_; }
  int32_t BitsPerPixel() const { return bits_; }
  // The D bytes behind the RecordingHeader, as stored.
  const std::vector<uint8_t>& DibHeader() const { return dib_; }
  // 16 or 256 entries at 4 and 8 bits (0x00RRGGBB), empty at 16 and 32 bits.
  const std::vector<uint32_t>& ColourTable() const { return colours_; }

  const std::vector<RecordingFrame>& Frames() const { return frames_; }
  // The header was rewritten at a stop (not FrameCount 0 with DurationMs 1024).
  bool Finished() const { return finished_; }
  bool Truncated() const { return truncated_; }
  bool Damaged() const { return damaged_; }
  const std::string& Note() const { return note_; }  // why the walk stopped early, or empty
  int64_t TrailingBytes() const { return trailing_; }
  int64_t TotalAudioBytes() const { return audioBytes_; }
  // The largest inflated packet accepted: every row of the screen changed, plus a block head
  // for each row.
  int64_t MaxPacketBytes() const;

  std::vector<uint8_t> ReadAudio(size_t frame) const;
  std::vector<uint8_t> ReadPacket(size_t frame) const;  // inflated

  // A zero screen of the recording's size and depth: the state before frame 0.
  FrameCanvas NewCanvas() const;
  // Paints frame `frame`'s regions onto `canvas`, which must hold frames 0 .. frame-1.
  void ApplyFrame(size_t frame, FrameCanvas& canvas, std::vector<RegionBlock>* changed = nullptr) const;
  // Throws as ApplyFrame would for frame `frame`, without a screen: what --info needs.
  void CheckFrame(size_t frame) const;
  // The screen after frames 0 .. frame.
  FrameCanvas RebuildAt(size_t frame) const;

 private:
  RecordingReader() = default;
  void ReadAt(int64_t offset, void* data, size_t size) const;
  void ReadHeaders();
  void WalkFrames();
  // Reads on from `pos` past the FrameCount records of a finished file.
  void WalkUncounted(int64_t& pos, int64_t maxCompressed);
  using PieceSink = std::function<void(const uint8_t*, size_t)>;
  // Inflates into scratch_, whole, and returns the number of bytes. With `piece`, scratch_ does
  // not grow: a packet that fits it is handed to `piece` at once; through zlib, a window of
  // 256 KiB is handed over each time it fills, and once more at the end.
  size_t Inflate(size_t frame, const PieceSink* piece = nullptr) const;
  // zlib's inflation of compressed_: slower, and the one that names what is wrong with a packet.
  size_t InflateWithZlib(size_t frame, const PieceSink* piece) const;
  // libdeflate's, where it is built in, for whole packets: false for any packet it does not take
  // whole, which then goes through zlib for the verdict. Without `grow`, only into scratch_ as
  // it is.
  bool InflateQuickly(size_t& used, bool grow) const;
  struct QuickInflater;
  struct QuickInflaterDeleter {
    void operator()(QuickInflater* q) const;
  };

  std::string path_;
  std::unique_ptr<InputFile> file_;
  int64_t fileSize_ = 0;
  int64_t stubLength_ = 0;
  RecordingHeader header_;
  int32_t bits_ = 0;
  std::vector<uint8_t> dib_;
  std::vector<uint32_t> colours_;
  std::vector<RecordingFrame> frames_;
  bool finished_ = false, truncated_ = false, damaged_ = false;
  std::string note_;
  int64_t trailing_ = 0;
  int64_t audioBytes_ = 0;
  mutable std::vector<uint8_t> compressed_;
  mutable std::vector<uint8_t> scratch_;
  mutable std::unique_ptr<QuickInflater, QuickInflaterDeleter> quick_;
};

}  // namespace quorvane
