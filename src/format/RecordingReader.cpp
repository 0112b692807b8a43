#include "format/RecordingReader.h"

#include <zlib.h>

#include <algorithm>

#ifdef QUORVANE_WITH_LIBDEFLATE
#include <libdeflate.h>
#endif

#include "format/Adler32.h"
#include "format/BitmapInfoHeader.h"
#include "format/PacketCheck.h"
#include "format/RecordingFormatError.h"
#include "format/StubLocator.h"
#include "util/ByteOrder.h"
#include "util/InputFile.h"
#include "util/RowStride.h"

namespace quorvane {

namespace {

// Where a frame record read at `pos` puts its parts.
RecordingFrame FrameAt(int64_t pos, const FrameRecord& rec) {
  RecordingFrame f;
  f.Offset = pos;
  f.PacketSize = rec.PacketSize;
  f.CursorX = rec.CursorX;
  f.CursorY = rec.CursorY;
  f.ClickCode = rec.ClickCode;
  f.AudioSize = rec.AudioSize;
  return f;
}

std::string N(int64_t v) { return std::to_string(v); }

// Owns one inflate stream.
class Inflater {
 public:
  // The zeroed zs_ has null allocator pointers, which makes zlib use its own. If the start fails,
  // the constructor throws and the destructor does not run on a stream that was never set up.
  Inflater() {
    if (inflateInit(&zs_) != Z_OK) throw RecordingFormatError("cannot start zlib");
  }
  ~Inflater() { inflateEnd(&zs_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  z_stream* operator->() { return &zs_; }
  z_stream* get() { return &zs_; }

 private:
  z_stream zs_{};
};

}  // namespace

// Defined here because the header only forward-declares InputFile, and the unique_ptr needs the
// complete type to delete it.
RecordingReader::RecordingReader(RecordingReader&&) noexcept = default;
RecordingReader& RecordingReader::operator=(RecordingReader&&) noexcept = default;
RecordingReader::~RecordingReader() = default;

RecordingReader RecordingReader::Open(const std::string& path, int64_t stubLength) {
  RecordingReader r;
  r.path_ = path;
  r.file_ = std::make_unique<InputFile>();
  try {
    r.file_->Open(path);
  } catch (const FileError& e) {
    throw RecordingFormatError(e.what());
  }
  r.fileSize_ = r.file_->Size();
  r.stubLength_ = stubLength >= 0 ? stubLength : StubLocator::Length(*r.file_);
  // A stubLength given by the caller may exceed the file. Refusing it here keeps the subtraction
  // in ReadHeaders from going negative.
  if (r.stubLength_ > r.fileSize_)
    throw RecordingFormatError("the file (" + N(r.fileSize_) + " bytes) is shorter than its stub (" + N(r.stubLength_) +
                               " bytes)");
  r.ReadHeaders();
  r.WalkFrames();
  return r;
}

// Fills the whole buffer or throws: a short read is an error too, so callers use the bytes without
// looking at a count. A FileError is rethrown as RecordingFormatError to give them one type to
// catch.
void RecordingReader::ReadAt(int64_t offset, void* data, size_t size) const {
  size_t got = 0;
  try {
    got = file_->ReadAt(offset, data, size);
  } catch (const FileError& e) {
    throw RecordingFormatError(e.what());
  }
  if (got != size)
    throw RecordingFormatError("cannot read " + N(static_cast<int64_t>(size)) + " bytes at offset " + N(offset) +
                               " of " + path_);
}

void RecordingReader::ReadHeaders() {
  const int64_t behind = fileSize_ - stubLength_;
  if (behind == 0) throw RecordingFormatError("no recording behind the " + N(stubLength_) + "-byte stub");
  if (behind < RecordingHeader::Size)
    throw RecordingFormatError("the file ends " + N(behind) + " bytes behind the stub, inside the recording header");
  uint8_t raw[RecordingHeader::Size];
  ReadAt(stubLength_, raw, sizeof raw);
  header_ = RecordingHeader::Decode(raw);
  const RecordingHeader& h = header_;

  if (h.Width <= 0 || h.Height <= 0)
    throw RecordingFormatError("the header gives a screen of " + N(h.Width) + "x" + N(h.Height));
  if (h.FrameCount < 0) throw RecordingFormatError("the header gives a negative FrameCount (" + N(h.FrameCount) + ")");
  if (h.DurationMs < 0) throw RecordingFormatError("the header gives a negative DurationMs (" + N(h.DurationMs) + ")");
  if (h.HasSound > 1) throw RecordingFormatError("the header's HasSound is " + N(h.HasSound) + ", not 0 or 1");
  int32_t bits = 0;
  // The size tells the depth through the colour table: 104 is 40 + 16 x 4 and 1064 is 40 + 256 x
  // 4. At 40 there is no table, so bits stays 0 and the test further down accepts 16 or 32 from
  // biBitCount. Refusing other sizes also bounds dib_ before it is allocated and leaves at least
  // 40 bytes to decode.
  switch (h.DibHeaderSize) {
    case 104: bits = 4; break;
    case 1064: bits = 8; break;
    case 40: break;  // 16 or 32: the DibHeader says which
    default:
      throw RecordingFormatError("the header's DibHeaderSize is " + N(h.DibHeaderSize) + " (40, 104 or 1064 expected)");
  }
  if (behind - RecordingHeader::Size < h.DibHeaderSize)
    throw RecordingFormatError("the file ends inside the " + N(h.DibHeaderSize) + "-byte DibHeader");
  dib_.resize(static_cast<size_t>(h.DibHeaderSize));
  ReadAt(stubLength_ + RecordingHeader::Size, dib_.data(), dib_.size());

  const uint8_t* d = dib_.data();
  const BitmapInfoHeader bitmap = BitmapInfoHeader::Decode(d);
  const uint32_t biSize = bitmap.biSize;
  const int32_t biWidth = bitmap.biWidth, biHeight = bitmap.biHeight;
  const uint16_t biPlanes = bitmap.biPlanes, biBitCount = bitmap.biBitCount;
  const uint32_t biCompression = bitmap.biCompression;
  if (biSize != 40) throw RecordingFormatError("the DibHeader's biSize is " + N(biSize) + ", not 40");
  if (biBitCount != 4 && biBitCount != 8 && biBitCount != 16 && biBitCount != 32)
    throw RecordingFormatError("the DibHeader's biBitCount is " + N(biBitCount) + " (4, 8, 16 or 32 expected)");
  if (bits == 0 ? biBitCount < 16 : biBitCount != bits)
    throw RecordingFormatError("a DibHeader of " + N(h.DibHeaderSize) + " bytes does not fit " + N(biBitCount) +
                               " bits per pixel");
  bits_ = biBitCount;
  // A negative biHeight marks a top-down bitmap: a screen 1080 rows high must store -1080. Height
  // is known to be above 0 here, so negating it cannot overflow.
  if (biWidth != h.Width || biHeight != -h.Height)
    throw RecordingFormatError("the DibHeader describes " + N(biWidth) + "x" + N(biHeight) +
                               " where the header gives " + N(h.Width) + "x" + N(h.Height) + " (top-down)");
  if (biPlanes != 1 || biCompression != 0)
    throw RecordingFormatError("the DibHeader is not an uncompressed one-plane bitmap");

  // RowStride and the canvas count a row's bits in an int32_t: a wider row would overflow them.
  if (static_cast<int64_t>(h.Width) * bits_ > INT32_MAX - 31)
    throw RecordingFormatError("a row of " + N(h.Width) + " pixels at " + N(bits_) +
                               " bits is wider than this player takes");
  const int64_t stride = RowStride(h.Width * bits_);
  if (h.Stride != stride)
    throw RecordingFormatError("the header's Stride is " + N(h.Stride) + " where a row of " + N(h.Width) +
                               " pixels at " + N(bits_) + " bits takes " + N(stride));
  // The product is taken in 64 bits. ImageSize is an int32_t, so a screen that needs more than
  // INT32_MAX bytes cannot match and is refused.
  if (h.ImageSize != stride * h.Height)
    throw RecordingFormatError("the header's ImageSize is " + N(h.ImageSize) + ", not Stride x Height (" +
                               N(stride * h.Height) + ")");
  if (h.Width > MaxSide || h.Height > MaxSide)
    throw RecordingFormatError("a screen of " + N(h.Width) + "x" + N(h.Height) + " is larger than the " + N(MaxSide) +
                               "x" + N(MaxSide) + " this player takes");
  // The side limit alone is not enough: 16384 x 16384 at 32 bits is 1073741824 bytes, twice the
  // 536870912 of MaxImageSize.
  if (h.ImageSize > MaxImageSize)
    throw RecordingFormatError("a screen of " + N(h.ImageSize) + " bytes is larger than this player takes");

  colours_.clear();
  // Four bytes make one entry: a 104-byte DibHeader gives 16 colours from offsets 40 to 100, a
  // 40-byte one gives none. The mask clears the unused top byte.
  for (int32_t at = BitmapInfoHeader::Size; at + 4 <= h.DibHeaderSize; at += 4)
    colours_.push_back(le::GetU32(d + at) & 0x00FFFFFFu);
}

int64_t RecordingReader::MaxPacketBytes() const {
  return static_cast<int64_t>(header_.ImageSize) + int64_t{RegionBlock::HeadSize} * header_.Height;
}

// Steps from head to head by the sizes each one gives, and keeps a record only when its end lies
// within the file. Negative sizes are refused before they are added, so each step moves at least
// 15 bytes forward and the loop must end.
void RecordingReader::WalkFrames() {
  finished_ = !(header_.FrameCount == 0 && header_.DurationMs == RecordingHeader::UnfinishedDuration);
  const int64_t maxInflated = MaxPacketBytes();
  // zlib never grows data by more than a few bytes per stored block.
  const int64_t maxCompressed = maxInflated + (maxInflated >> 10) + 64;
  // SIZE_MAX stands for "until the file ends". FrameCount 0 with a DurationMs other than 1024
  // counts as finished, so nothing is wanted and the loop is skipped.
  const size_t wanted = finished_ ? static_cast<size_t>(header_.FrameCount) : SIZE_MAX;
  int64_t pos = stubLength_ + RecordingHeader::Size + header_.DibHeaderSize;
  // FrameCount comes from the file and may be huge, so the reservation is also bounded by the
  // bytes left: 2300 bytes allow 2300 / 23 + 1 = 101 entries. It is only a capacity, and the list
  // can still grow past it.
  frames_.reserve(std::min<size_t>(wanted == SIZE_MAX ? 0 : wanted,
                                   static_cast<size_t>((fileSize_ - pos) / (FrameRecord::Size + 8) + 1)));
  while (frames_.size() < wanted) {
    auto which = [this] { return "frame record " + N(static_cast<int64_t>(frames_.size())); };
    // Ending exactly between two records is the normal end of an unfinished file, but a cut for a
    // finished one that promised more.
    if (pos == fileSize_) {
      if (finished_) {
        truncated_ = true;
        note_ = "the file ends after " + N(static_cast<int64_t>(frames_.size())) + " of " + N(header_.FrameCount) +
                " frame records";
      }
      break;
    }
    if (fileSize_ - pos < FrameRecord::Size) {
      truncated_ = true;
      note_ = "the file is cut inside the head of " + which();
      break;
    }
    uint8_t raw[FrameRecord::Size];
    ReadAt(pos, raw, sizeof raw);
    const FrameRecord rec = FrameRecord::Decode(raw);
    // This has to come before End() is used: a negative PacketSize would place the end of the
    // record too early and pass the file size test.
    if (rec.PacketSize < 0 || rec.PacketSize > maxCompressed || rec.ClickCode > 2) {
      damaged_ = true;
      note_ = which() + " at offset " + N(pos) + " is damaged (PacketSize " + N(rec.PacketSize) + ", ClickCode " +
              N(rec.ClickCode) + ")";
      break;
    }
    const RecordingFrame f = FrameAt(pos, rec);
    if (f.End() > fileSize_) {
      truncated_ = true;
      note_ = "the file is cut inside " + which() + " (" + N(fileSize_ - pos) + " of its " + N(f.End() - pos) +
              " bytes are there)";
      break;
    }
    frames_.push_back(f);
    audioBytes_ += f.AudioSize;
    pos = f.End();
  }
  // Only a walk that reached its full count has a meaningful rest. After a cut or a damaged head
  // trailing_ stays 0. WalkUncounted moves pos past the records it adopts, so they are not counted
  // as trailing.
  if (finished_ && !truncated_ && !damaged_) {
    WalkUncounted(pos, maxCompressed);
    trailing_ = fileSize_ - pos;
  }
}

void RecordingReader::WalkUncounted(int64_t& pos, int64_t maxCompressed) {
  // A FrameCount lower than the records really there (a damaged header) would hide them as
  // trailing bytes. Records that follow on are kept, each whole, with a sane head and a packet
  // that starts as a zlib stream does; anything else behind the count stays trailing bytes.
  const size_t counted = frames_.size();
  while (fileSize_ - pos >= FrameRecord::Size + 2) {
    uint8_t raw[FrameRecord::Size];
    ReadAt(pos, raw, sizeof raw);
    const FrameRecord rec = FrameRecord::Decode(raw);
    // Stricter than the counted walk, as these bytes may not be records at all. A zlib stream has
    // a two-byte head and a four-byte checksum, so fewer than 6 bytes cannot be one; this also
    // keeps the two-byte read below inside the packet.
    if (rec.PacketSize < 6 || rec.PacketSize > maxCompressed || rec.ClickCode > 2) break;
    const RecordingFrame f = FrameAt(pos, rec);
    if (f.End() > fileSize_) break;
    // For example 78 9C passes: the low half of 78 is 8, the high half is 7, and 0x789C is 30876 =
    // 31 x 996.
    uint8_t zlibHead[2];
    ReadAt(f.PacketOffset(), zlibHead, sizeof zlibHead);
    // Deflate, a window of at most 32 KB, and the check bits of the two-byte head.
    if ((zlibHead[0] & 0x0F) != 8 || (zlibHead[0] >> 4) > 7 || (zlibHead[0] << 8 | zlibHead[1]) % 31 != 0) break;
    frames_.push_back(f);
    audioBytes_ += f.AudioSize;
    pos = f.End();
  }
  if (frames_.size() == counted) return;
  damaged_ = true;
  note_ = "the header counts " + N(header_.FrameCount) + " frame records but " +
          N(static_cast<int64_t>(frames_.size())) + " follow one another";
}

std::vector<uint8_t> RecordingReader::ReadAudio(size_t frame) const {
  const RecordingFrame& f = frames_.at(frame);
  std::vector<uint8_t> audio(f.AudioSize);
  if (!audio.empty()) ReadAt(f.AudioOffset(), audio.data(), audio.size());
  return audio;
}

#ifdef QUORVANE_WITH_LIBDEFLATE
struct RecordingReader::QuickInflater {
  libdeflate_decompressor* d = nullptr;
};

void RecordingReader::QuickInflaterDeleter::operator()(QuickInflater* q) const {
  if (q) libdeflate_free_decompressor(q->d);
  delete q;
}

bool RecordingReader::InflateQuickly(size_t& used, bool grow) const {
  if (!quick_) {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (!d) return false;
    quick_.reset(new QuickInflater{d});
  }
  const size_t limit = static_cast<size_t>(MaxPacketBytes());
  if (scratch_.empty()) scratch_.resize(std::min<size_t>(limit + 1, size_t{1} << 18));
  for (;;) {
    size_t in = 0, out = 0;
    // The checksum is libdeflate's to verify.
    const libdeflate_result rc = libdeflate_zlib_decompress_ex(quick_->d, compressed_.data(), compressed_.size(),
                                                               scratch_.data(), scratch_.size(), &in, &out);
    if (rc == LIBDEFLATE_SUCCESS) {
      if (in != compressed_.size() || out > limit) return false;
      used = out;
      return true;
    }
    // Room runs out: more, up to the bound, then zlib says what is wrong.
    if (rc != LIBDEFLATE_INSUFFICIENT_SPACE || !grow || scratch_.size() > limit) return false;
    scratch_.resize(std::min(limit + 1, scratch_.size() * 2));
  }
}
#else
struct RecordingReader::QuickInflater {};

void RecordingReader::QuickInflaterDeleter::operator()(QuickInflater* q) const { delete q; }

bool RecordingReader::InflateQuickly(size_t& /*used*/, bool /*grow*/) const { return false; }
#endif

size_t RecordingReader::Inflate(size_t frame, const PieceSink* piece) const {
  const RecordingFrame& f = frames_.at(frame);
  compressed_.resize(static_cast<size_t>(f.PacketSize));
  if (!compressed_.empty()) ReadAt(f.PacketOffset(), compressed_.data(), compressed_.size());
  // A packet checked in pieces must never make scratch_ grow: one that fits it is handed over
  // whole, a larger one goes through zlib's window.
  size_t used = 0;
  if (!compressed_.empty() && InflateQuickly(used, !piece)) {
    if (piece && used > 0) (*piece)(scratch_.data(), used);
    return used;
  }
  return InflateWithZlib(frame, piece);
}

size_t RecordingReader::InflateWithZlib(size_t frame, const PieceSink* piece) const {
  // Named only for an error: this runs for every frame played.
  auto which = [frame] { return "the packet of frame " + N(static_cast<int64_t>(frame)); };
  // One byte more than the bound, so that a packet running past it is seen.
  const size_t limit = static_cast<size_t>(MaxPacketBytes()) + 1;
  constexpr size_t window = size_t{1} << 18;  // the pieces handed to `piece`
  if (scratch_.empty()) scratch_.resize(std::min(limit, window));
  // The room inflated into: for `piece` the window, also where a whole packet grew scratch_.
  const auto room = [&] { return piece ? std::min(scratch_.size(), window) : scratch_.size(); };
  Inflater zs;
  // The checksum is verified below with a faster sum than zlib's own.
  inflateValidate(zs.get(), 0);
  zs->next_in = compressed_.data();
  zs->avail_in = static_cast<uInt>(compressed_.size());
  size_t total = 0;  // inflated so far
  size_t used = 0;   // of those, in scratch_
  uint32_t adler = Adler32::Initial;
  for (;;) {
    if (total >= limit)
      throw RecordingFormatError(which() + " inflates to more than the " + N(MaxPacketBytes()) +
                                 " bytes one screen can change");
    if (used == room()) {
      if (piece) {
        adler = Adler32::Update(adler, scratch_.data(), used);
        (*piece)(scratch_.data(), used);
        used = 0;
      } else {
        scratch_.resize(std::min(limit, scratch_.size() * 2));
      }
    }
    zs->next_out = scratch_.data() + used;
    zs->avail_out = static_cast<uInt>(std::min({room() - used, limit - total, size_t{1} << 30}));
    const uInt before = zs->avail_out;
    const int rc = inflate(zs.get(), Z_NO_FLUSH);
    used += before - zs->avail_out;
    total += before - zs->avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT)
      throw RecordingFormatError(which() + " is not a valid zlib stream (" + (zs->msg ? zs->msg : "bad data") + ")");
    if (rc == Z_MEM_ERROR) throw RecordingFormatError("out of memory inflating " + which());
    // The input is used up while output room is left: the stream is cut short.
    if (zs->avail_in == 0 && zs->avail_out != 0)
      throw RecordingFormatError(which() + " ends before its zlib stream does");
  }
  if (total >= limit)
    throw RecordingFormatError(which() + " inflates to more than the " + N(MaxPacketBytes()) +
                               " bytes one screen can change");
  if (zs->avail_in != 0)
    throw RecordingFormatError(which() + " holds " + N(zs->avail_in) + " bytes behind its zlib stream");
  // The stream ended on the last byte of the packet: its last four bytes are the Adler-32 of the
  // inflated data, most significant byte first.
  const uint8_t* check = compressed_.data() + compressed_.size() - 4;
  const uint32_t stored = uint32_t{check[0]} << 24 | uint32_t{check[1]} << 16 | uint32_t{check[2]} << 8 | check[3];
  if (Adler32::Update(adler, scratch_.data(), used) != stored)
    throw RecordingFormatError(which() + " is not a valid zlib stream (its checksum does not match)");
  if (piece && used > 0) (*piece)(scratch_.data(), used);
  return total;
}

std::vector<uint8_t> RecordingReader::ReadPacket(size_t frame) const {
  const size_t n = Inflate(frame);
  // Copied out because the next frame inflated overwrites scratch_.
  return std::vector<uint8_t>(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(n));
}

FrameCanvas RecordingReader::NewCanvas() const { return FrameCanvas(header_.Width, header_.Height, bits_); }

void RecordingReader::ApplyFrame(size_t frame, FrameCanvas& canvas, std::vector<RegionBlock>* changed) const {
  // Tested before inflating, since the packet's blocks are checked against the canvas's own size,
  // not the header's.
  if (canvas.Width() != header_.Width || canvas.Height() != header_.Height || canvas.BitsPerPixel() != bits_)
    throw RecordingFormatError("the canvas does not have the recording's size and depth");
  const size_t n = Inflate(frame);
  // Inflate's messages already name the frame, so only the canvas errors get the number added.
  // ApplyPacket checks the packet before painting, so the canvas is unchanged when this throws.
  try {
    canvas.ApplyPacket(scratch_.data(), n, changed);
  } catch (const RecordingFormatError& e) {
    throw RecordingFormatError("frame " + N(static_cast<int64_t>(frame)) + ": " + e.what());
  }
}

void RecordingReader::CheckFrame(size_t frame) const {
  // Checked as it inflates, a window at a time: a packet may inflate to a gigabyte. A fault of
  // the stream itself is told before one of the blocks, as when the packet is inflated whole.
  PacketCheck check(header_.Width, header_.Height, bits_);
  std::string fault;
  const PieceSink piece = [&](const uint8_t* data, size_t size) {
    if (!fault.empty()) return;
    try {
      check.Take(data, size);
    } catch (const RecordingFormatError& e) {
      fault = e.what();
    }
  };
  Inflate(frame, &piece);
  try {
    if (fault.empty()) check.Finish();
  } catch (const RecordingFormatError& e) {
    fault = e.what();
  }
  if (!fault.empty()) throw RecordingFormatError("frame " + N(static_cast<int64_t>(frame)) + ": " + fault);
}

FrameCanvas RecordingReader::RebuildAt(size_t frame) const {
  if (frame >= frames_.size())
    throw RecordingFormatError("frame " + N(static_cast<int64_t>(frame)) + " does not exist (the file holds " +
                               N(static_cast<int64_t>(frames_.size())) + ")");
  FrameCanvas canvas = NewCanvas();
  // A packet holds only painted regions, so the screen depends on the frames before it and is
  // built from zero on every call. To move forward through a recording, keep one canvas and call
  // ApplyFrame for each next frame. A bad packet anywhere up to `frame` makes the whole call
  // throw.
  for (size_t i = 0; i <= frame; ++i) ApplyFrame(i, canvas);
  return canvas;
}

}  // namespace quorvane
