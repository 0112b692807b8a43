/*
 * Builds the output front to back and returns once to its header. The constructor writes the stub,
 * a provisional header and the DibHeader; Copy, CopyPacket and Add then append records in the
 * order they are called, and Finish must come last because it closes the file. Packets are passed
 * on still compressed. The reader is held by reference and must outlive the writer.
 */
#include "edit/EditedRecordingWriter.h"

#include <limits>

#include "edit/EditError.h"
#include "format/FrameRecord.h"

namespace quorvane {

EditedRecordingWriter::EditedRecordingWriter(const RecordingReader& in, const std::string& path,
                                             const std::vector<uint8_t>& stub, Drops drops)
    : in_(in), drops_(drops) {
  source_.Open(in.Path());
  out_.Create(path, true);
  out_.Write(stub.data(), stub.size());
  // The header starts right behind the stub. Its size is fixed, so Finish can overwrite it here
  // without moving the records.
  headerOffset_ = out_.Position();
  // FrameCount 0 and the unfinished duration until Finish(), as a recorder leaves a file it
  // has not stopped yet.
  RecordingHeader h = in.Header();
  h.FrameCount = 0;
  h.DurationMs = RecordingHeader::UnfinishedDuration;
  uint8_t head[RecordingHeader::Size];
  h.Encode(head);
  out_.Write(head, sizeof head);
  out_.Write(in.DibHeader().data(), in.DibHeader().size());
}

void EditedRecordingWriter::Copy(size_t frame) {
  const RecordingFrame& f = in_.Frames().at(frame);
  // A drop changes the record's head, so the record is put together again around the same packet.
  // Without drops, head, audio and packet go over in one piece.
  if (drops_.sound || drops_.pointer) {
    CopyPacket(frame, f.CursorX, f.CursorY, f.ClickCode, drops_.sound ? std::vector<uint8_t>{} : in_.ReadAudio(frame));
    return;
  }
  const auto size = static_cast<size_t>(f.End() - f.Offset);
  buffer_.resize(size);
  // A short read means the input has shrunk since it was indexed; writing on would put stale
  // buffer bytes into the record.
  if (source_.ReadAt(f.Offset, buffer_.data(), size) != size) throw FileError(in_.Path() + ": shorter than it was");
  out_.Write(buffer_.data(), size);
  ++frames_;
}

void EditedRecordingWriter::CopyPacket(size_t frame, int32_t cursorX, int32_t cursorY, uint8_t click,
                                       const std::vector<uint8_t>& audio) {
  const RecordingFrame& f = in_.Frames().at(frame);
  const auto size = static_cast<size_t>(f.PacketSize);
  buffer_.resize(size);
  if (source_.ReadAt(f.PacketOffset(), buffer_.data(), size) != size)
    throw FileError(in_.Path() + ": shorter than it was");
  WriteRecord(cursorX, cursorY, click, audio.data(), audio.size(), buffer_.data(), size);
}

void EditedRecordingWriter::Add(int32_t cursorX, int32_t cursorY, uint8_t click, const std::vector<uint8_t>& audio,
                                const std::vector<uint8_t>& packet) {
  WriteRecord(cursorX, cursorY, click, audio.data(), audio.size(), packet.data(), packet.size());
}

void EditedRecordingWriter::WriteRecord(int32_t cursorX, int32_t cursorY, uint8_t click, const uint8_t* audio,
                                        size_t audioSize, const uint8_t* packet, size_t packetSize) {
  // Drops come before the size checks, so sound that is left out cannot fail the limit.
  if (drops_.sound) audioSize = 0;
  if (drops_.pointer) cursorX = cursorY = HiddenPointer, click = 0;
  // AudioSize has 16 bits: 65536 bytes would be stored as 0, and a reader would take the sound for
  // the packet.
  if (audioSize > std::numeric_limits<uint16_t>::max()) throw EditError("a frame's sound exceeds 65535 bytes");
  if (packetSize > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw EditError("a frame's packet exceeds 2 GB");
  FrameRecord r;
  r.PacketSize = static_cast<int32_t>(packetSize);
  r.CursorX = cursorX;
  r.CursorY = cursorY;
  r.ClickCode = click;
  r.AudioSize = static_cast<uint16_t>(audioSize);
  uint8_t head[FrameRecord::Size];
  r.Encode(head);
  out_.Write(head, sizeof head);
  if (audioSize) out_.Write(audio, audioSize);
  out_.Write(packet, packetSize);
  ++frames_;
}

void EditedRecordingWriter::Finish(double startTime, int32_t durationMs) {
  RecordingHeader h = in_.Header();
  h.StartTime = startTime;
  h.FrameCount = static_cast<int32_t>(frames_);
  h.DurationMs = durationMs;
  // The records hold no audio then, and the header has to agree with them.
  if (drops_.sound) h.HasSound = 0;
  uint8_t head[RecordingHeader::Size];
  h.Encode(head);
  out_.WriteAt(headerOffset_, head, sizeof head);
  const std::string path = out_.Path();
  out_.Close();
  // Read back only after Close, so the check sees the file as it was left on disk.
  const RecordingReader check = RecordingReader::Open(path);
  if (check.Frames().size() != frames_ || !check.Finished() || check.Truncated() || check.Damaged() ||
      check.TrailingBytes() != 0)
    throw EditError(path + ": the written file does not read back as the edited recording");
}

}  // namespace quorvane
