/*
 * Carries out one edit of a recording by reading the input frame by frame and handing each kept
 * frame to an EditedRecordingWriter. The constructor does the checking: it opens the input, loads
 * the head to write and turns the time span into the inclusive frame range first_ to last_. Write
 * then runs the one routine the request names and finishes the file with the start time and
 * duration that result. Frames are deltas on the picture before them, so Cut and Redact replay
 * them on a canvas, while CopyAll and Squeeze pass packets on as they are. Cut and Squeeze also
 * have to keep the sound stream in whole, ordered blocks.
 */
#include "edit/RecordingEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "edit/AreaCover.h"
#include "edit/EditError.h"
#include "edit/EditedRecordingWriter.h"
#include "edit/GsmLevelMeter.h"
#include "edit/RegionUnion.h"
#include "format/PacketCompressor.h"
#include "format/PlayerStubCheck.h"
#include "format/RecordingFormatError.h"
#include "format/StubLocator.h"
#include "util/InputFile.h"
#include "util/Utf8Path.h"

namespace quorvane {

namespace {

namespace fs = std::filesystem;

// StartTime counts in days, so a cut that begins 43,200,000 ms in adds 0.5 to it.
constexpr double MsPerDay = 86400000.0;

// Asks the file system rather than comparing text, so two spellings of one path or a link to it
// count as the same file. An output that does not exist yet gives false.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(PathFromUtf8(a), PathFromUtf8(b), ec) && !ec;
}

RecordingReader OpenInput(const EditRequest& r) {
  if (!r.output.empty() && SameFile(r.input, r.output))
    throw EditError("OUT is IN (" + r.output + "); the recording is never overwritten");
  RecordingReader in = [&] {
    try {
      return RecordingReader::Open(r.input);
    } catch (const RecordingFormatError& e) {
      // A message that already names the input is passed on unchanged, so the path does not appear
      // twice.
      if (std::string(e.what()).find(r.input) != std::string::npos) throw;
      throw RecordingFormatError(r.input + ": " + e.what());
    }
  }();
  if (in.Damaged()) throw EditError(r.input + " is damaged: " + in.Note());
  // Later code relies on at least one frame: the constructor computes frames - 1 and Cut reads
  // frames[first_].
  if (in.Frames().empty()) throw EditError(r.input + " holds no whole frame");
  return in;
}

std::vector<uint8_t> ReadHead(const std::string& path, int64_t length) {
  InputFile f;
  f.Open(path);
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  if (f.ReadAt(0, bytes.data(), bytes.size()) != bytes.size()) throw FileError(path + ": shorter than it was");
  return bytes;
}

}  // namespace

// Rounds to the nearest second, halves up: 1499 ms gives 00:00:01 and 1500 ms gives 00:00:02.
// Hours are not wrapped at 24.
std::string RecordingEditor::ClockText(int64_t ms) {
  const int64_t s = (ms + 500) / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return text;
}

// Members are initialised in the order the class declares them, and this list needs request_
// before in_ and in_ before clock_, since each is built from the one before. Every refusal is
// thrown from here, before Write creates any output.
RecordingEditor::RecordingEditor(EditRequest request)
    : request_(std::move(request)), in_(OpenInput(request_)), clock_(in_) {
  const EditRequest& r = request_;
  if (!r.stubPath.empty()) {
    if (!r.output.empty() && SameFile(r.stubPath, r.output)) throw EditError("OUT is the stub " + r.stubPath);
    const int64_t length = StubLocator::Length(r.stubPath);
    stub_ = ReadHead(r.stubPath, length);
    const std::string problem = PlayerStubCheck::Problem(stub_);
    if (!problem.empty()) throw EditError(r.stubPath + " is not a Quorvane player stub (" + problem + ")");
  } else {
    stub_ = ReadHead(in_.Path(), in_.StubLength());
  }

  const size_t frames = in_.Frames().size();
  const int64_t total = clock_.SpanMs(frames);
  if (r.fromMs < 0) throw EditError("--from must not be negative");
  if (r.toMs >= 0 && r.toMs <= r.fromMs) throw EditError("--from must lie before --to");
  if (r.fromMs >= total)
    throw EditError("--from " + ClockText(r.fromMs) + " lies behind the end of the recording (" + ClockText(total) +
                    ")");
  first_ = clock_.FrameAt(r.fromMs);
  // The end of the span is exclusive, hence the 1 ms less: with 100 ms frames, an end of 500 asks
  // for the frame at 499, and last_ is 4, not 5.
  last_ = r.toMs < 0 ? frames - 1 : clock_.FrameAt(r.toMs - 1);
  if (r.kind == EditKind::Squeeze && r.idleMs <= 0) throw EditError("--idle must be more than 0 seconds");

  const RecordingHeader& h = in_.Header();
  // AreaCover does not clip areas to the picture, so they must lie within it before Redact uses
  // them.
  for (const EditArea& a : r.areas)
    if (a.W <= 0 || a.H <= 0 || a.X < 0 || a.Y < 0 || a.Right() > h.Width || a.Bottom() > h.Height)
      throw EditError("the area " + std::to_string(a.X) + "," + std::to_string(a.Y) + "," + std::to_string(a.W) + "," +
                      std::to_string(a.H) + " is not inside the picture (" + std::to_string(h.Width) + "x" +
                      std::to_string(h.Height) + ")");
  if (r.kind == EditKind::Redact && r.areas.empty()) throw EditError("redact needs an --area");
}

std::vector<std::string> RecordingEditor::Write(const std::string& path, const Progress& progress) {
  EditedRecordingWriter::Drops drops;
  drops.sound = request_.dropSound;
  drops.pointer = request_.dropPointer;
  EditedRecordingWriter out(in_, path, stub_, drops);
  std::vector<std::string> said;
  // Set before the switch because Cut moves it on by the time it removes.
  startTime_ = in_.Header().StartTime;
  switch (request_.kind) {
    case EditKind::Cut: Cut(out, progress, said); break;
    case EditKind::Squeeze: Squeeze(out, progress, said); break;
    case EditKind::Redact: Redact(out, progress, said); break;
    case EditKind::None: CopyAll(out, progress); break;
  }
  // The frame length stays the input's, so the duration follows from the number of frames written:
  // 300 frames of 100 ms make 30000. The header gets at least 1 ms.
  durationMs_ = static_cast<int32_t>(std::llround(static_cast<double>(out.Frames()) * clock_.FrameMs()));
  out.Finish(startTime_, std::max(durationMs_, 1));
  return said;
}

void RecordingEditor::CopyAll(EditedRecordingWriter& out, const Progress& progress) {
  const size_t frames = in_.Frames().size();
  for (size_t i = 0; i < frames; ++i) {
    in_.CheckFrame(i);  // a damaged packet is refused, not passed on
    out.Copy(i);
    if (progress) progress(i + 1, frames);
  }
}

// Replaces everything up to the first kept frame by one full-picture record, then copies the rest
// of the span. Progress runs over last_ + 1 frames, because those ahead of the span have to be
// replayed as well.
void RecordingEditor::Cut(EditedRecordingWriter& out, const Progress& progress, std::vector<std::string>& said) {
  const auto& frames = in_.Frames();
  const size_t total = last_ + 1;
  // The first kept frame shows the whole picture as it stood then.
  FrameCanvas canvas = in_.NewCanvas();
  // first_ is included, since its own changes belong to the picture it shows.
  for (size_t i = 0; i <= first_; ++i) {
    in_.ApplyFrame(i, canvas);
    if (progress) progress(i + 1, total);
  }
  std::vector<uint8_t> packet(RegionBlock::HeadSize + canvas.Pixels().size());
  RegionBlock{0, 0, canvas.Width(), canvas.Height()}.Encode(packet.data());
  std::copy(canvas.Pixels().begin(), canvas.Pixels().end(), packet.begin() + RegionBlock::HeadSize);
  std::vector<uint8_t> compressed;
  PacketCompressor().Compress(packet, compressed);

  // The sound is one stream of 40 ms blocks beginning with frame 0: the kept part begins at the
  // block nearest the first kept frame's time. Blocks before it that sit in the first kept
  // record are dropped; blocks from there on that earlier records carried are taken along.
  const int64_t startMs = clock_.TimeMs(first_);
  // With startMs 1010 this gives block 25, which begins at 1000 ms and at stream byte 1625.
  const int64_t startBlock = (startMs + FrameClock::AudioBlockMs / 2) / FrameClock::AudioBlockMs;
  const int64_t startByte = startBlock * FrameClock::AudioBlockBytes;
  int64_t before = 0;  // stream bytes ahead of the first kept record
  for (size_t i = 0; i < first_; ++i) before += frames[i].AudioSize;
  const int64_t firstEnd = before + frames[first_].AudioSize;
  std::vector<uint8_t> audio;
  if (!request_.dropSound && startByte < firstEnd) {
    int64_t at = 0;
    for (size_t i = 0; i <= first_; ++i) {
      const int64_t end = at + frames[i].AudioSize;
      if (end > startByte && frames[i].AudioSize) {
        const std::vector<uint8_t> piece = in_.ReadAudio(i);
        // Only the record that straddles startByte loses its beginning. With 130 bytes a record
        // and startByte 195, record 0 is passed over, record 1 skips 65 bytes, and later ones skip
        // none.
        const int64_t skip = std::max<int64_t>(0, startByte - at);
        audio.insert(audio.end(), piece.begin() + skip, piece.end());
      }
      at = end;
    }
    // A record holds at most 65535 bytes: older whole blocks give way.
    const size_t limit = 65535 / FrameClock::AudioBlockBytes * FrameClock::AudioBlockBytes;
    // The limit is 1008 blocks, 65520 bytes. Cutting at the front keeps the sound joined to what
    // the next record carries.
    if (audio.size() > limit) audio.erase(audio.begin(), audio.end() - static_cast<std::ptrdiff_t>(limit));
  }
  // The sound may lag behind the frames, so the starting block can lie in a later record. With
  // firstEnd 1300 and startByte 1625, 325 bytes are still to go, and the loop below takes them
  // from the next records that have audio.
  int64_t drop = request_.dropSound ? 0 : std::max<int64_t>(0, startByte - firstEnd);
  out.Add(frames[first_].CursorX, frames[first_].CursorY, frames[first_].ClickCode, audio, compressed);

  for (size_t i = first_ + 1; i <= last_; ++i) {
    in_.CheckFrame(i);
    if (drop > 0 && frames[i].AudioSize) {
      std::vector<uint8_t> rest = in_.ReadAudio(i);
      const auto n = static_cast<size_t>(std::min<int64_t>(drop, static_cast<int64_t>(rest.size())));
      rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(n));
      drop -= static_cast<int64_t>(n);
      out.CopyPacket(i, frames[i].CursorX, frames[i].CursorY, frames[i].ClickCode, rest);
    } else {
      out.Copy(i);
    }
    if (progress) progress(i + 1, total);
  }
  startTime_ += static_cast<double>(startMs) / MsPerDay;
  if (!request_.dropSound && in_.TotalAudioBytes() > 0) {
    // Negative when the block begins before the frame: for startMs 1010 it is 1000 - 1010 = -10,
    // told as 10 ms before.
    const int64_t offset = startBlock * FrameClock::AudioBlockMs - startMs;
    said.push_back("kept " + ClockText(startMs) + "-" + ClockText(clock_.TimeMs(last_ + 1)) + " (" +
                   std::to_string(last_ - first_ + 1) + " frames); the sound starts " +
                   std::to_string(std::abs(offset)) + " ms " + (offset < 0 ? "before" : "after") +
                   " the first frame's time (whole 40 ms blocks)");
  } else {
    said.push_back("kept " + ClockText(startMs) + "-" + ClockText(clock_.TimeMs(last_ + 1)) + " (" +
                   std::to_string(last_ - first_ + 1) + " frames)");
  }
}

// Works in two passes, as a run's length is known only at its end; progress therefore counts to
// twice the number of frames.
void RecordingEditor::Squeeze(EditedRecordingWriter& out, const Progress& progress, std::vector<std::string>& said) {
  const auto& frames = in_.Frames();
  const size_t count = frames.size();
  // A first pass finds the idle frames: nothing painted, no click, no sound above silence.
  std::vector<bool> idle(count);
  GsmLevelMeter meter;
  for (size_t i = 0; i < count; ++i) {
    bool quiet = true;
    if (frames[i].AudioSize) {
      const std::vector<uint8_t> audio = in_.ReadAudio(i);
      // The level is measured ahead of the click and packet tests, since the decoder carries state
      // from block to block and must be fed each record's audio in order. When the sound is
      // dropped it has no say.
      quiet = request_.dropSound || meter.Rms(audio.data(), audio.size()) < GsmLevelMeter::SilenceRms;
    }
    idle[i] = quiet && frames[i].ClickCode == 0 && in_.ReadPacket(i).empty();
    if (progress) progress(i + 1, 2 * count);
  }
  // Of a run of idle frames longer than --idle, the first ones filling --idle stay.
  const auto keep =
      static_cast<size_t>(std::max<int64_t>(1, std::llround(static_cast<double>(request_.idleMs) / clock_.FrameMs())));
  std::vector<bool> removed(count);
  for (size_t i = 0; i < count;) {
    if (!idle[i]) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < count && idle[end]) ++end;
    // The second test covers rounding: with 100 ms frames and 1060 ms allowed, keep is 11, and a
    // run of 11 frames is too long by time yet has nothing to give up. With 1000 ms allowed, a run
    // of frames 50 to 79 loses 60 to 79, reported as 6 to 8 seconds.
    if (clock_.TimeMs(end) - clock_.TimeMs(i) > request_.idleMs && end - i > keep) {
      for (size_t k = i + keep; k < end; ++k) removed[k] = true;
      const int64_t from = clock_.TimeMs(i + keep), to = clock_.TimeMs(end);
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(to - from) / 1000);
      std::string s = seconds;
      if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
      said.push_back("removed " + ClockText(from) + "\u2013" + ClockText(to) + ", " + s + " s");
    }
    i = end;
  }
  if (said.empty()) said.push_back("no idle stretch longer than the time given; nothing removed");
  for (size_t i = 0; i < count; ++i) {
    // An idle frame paints nothing, so leaving it out does not disturb the deltas after it. Its
    // quiet sound goes with it, which keeps sound and picture in step.
    if (!removed[i]) out.Copy(i);
    if (progress) progress(count + i + 1, 2 * count);
  }
}

// The canvas holds the uncovered picture throughout; covering happens only in the blocks written
// out. That is what lets the frame after the span bring the areas back.
void RecordingEditor::Redact(EditedRecordingWriter& out, const Progress& progress, std::vector<std::string>& said) {
  const auto& frames = in_.Frames();
  const size_t count = frames.size();
  const RecordingHeader& h = in_.Header();
  const int32_t bits = in_.BitsPerPixel();
  const AreaCover cover(request_.areas, request_.fill, in_.ColourTable());
  FrameCanvas canvas = in_.NewCanvas();
  std::vector<RegionBlock> changed;
  std::vector<uint8_t> packet, compressed;
  PacketCompressor compressor;
  size_t rewritten = 0, hidden = 0;
  for (size_t i = 0; i < count; ++i) {
    changed.clear();
    in_.ApplyFrame(i, canvas, &changed);
    const bool inside = i >= first_ && i <= last_;
    // True for no frame when the span runs to the end of the recording.
    const bool restore = i == last_ + 1;
    const RecordingFrame& f = frames[i];
    RegionUnion regions(h.Width, h.Height, bits);
    bool touched = false;
    for (const RegionBlock& b : changed) touched = touched || cover.Touches(b);
    // The first frame of the span paints the areas in full because earlier frames left them
    // visible. After that, a black fill needs only the changed blocks covered, as the rest of the
    // area is black already.
    const bool whole = (inside && (i == first_ || (touched && request_.fill == AreaFill::Pixelate))) || restore;
    if (touched || whole) {
      for (const RegionBlock& b : changed) regions.Add(b.Left, b.Top, b.Right, b.Bottom);
      // Where a cell of a pixelated area changes at all, every pixel of it may: the whole area
      // is painted again (and at the span's ends, to cover it or to bring it back).
      if (whole)
        for (const EditArea& a : cover.Areas()) regions.Add(a.X, a.Y, a.Right(), a.Bottom());
    }
    int32_t x = f.CursorX, y = f.CursorY;
    if (inside) {
      for (const EditArea& a : cover.Areas())
        if (x > a.X - PointerReach && x < a.Right() + PointerReach && y > a.Y - PointerReach &&
            y < a.Bottom() + PointerReach) {
          // Hiding the pointer keeps its position from giving away what went on near a covered
          // area. Leaving the loop at the first match counts a frame once, however many areas are
          // close.
          x = y = EditedRecordingWriter::HiddenPointer;
          ++hidden;
          break;
        }
    }
    if ((inside || restore) && !regions.Empty()) {
      packet.clear();
      // `inside` doubles as the cover flag, so the restoring frame writes its blocks with the true
      // pixels.
      for (const RegionBlock& b : regions.Blocks()) cover.AppendBlock(canvas, b, inside, packet);
      compressor.Compress(packet, compressed);
      out.Add(x, y, f.ClickCode, request_.dropSound ? std::vector<uint8_t>{} : in_.ReadAudio(i), compressed);
      ++rewritten;
    } else if (x != f.CursorX) {
      // Only the pointer changed, so the compressed packet can stay as it is behind a new head.
      out.CopyPacket(i, x, y, f.ClickCode, request_.dropSound ? std::vector<uint8_t>{} : in_.ReadAudio(i));
    } else {
      out.Copy(i);
    }
    if (progress) progress(i + 1, count);
  }
  said.push_back(
      "covered " + std::to_string(cover.Areas().size()) + " area(s) from " + ClockText(clock_.TimeMs(first_)) + " to " +
      ClockText(clock_.TimeMs(last_ + 1)) + "; " + std::to_string(rewritten) + " of " + std::to_string(count) +
      " frames re-encoded; the pointer moved off the picture in " + std::to_string(hidden) + " frames near the areas");
}

}  // namespace quorvane
