#pragma once
// Writes the edited recording: a head (player stub), the input's RecordingHeader and DibHeader,
// then frame records, copied from the input byte for byte where nothing of them changes and
// put together from new parts where something does. Finish() writes the final header (the
// file is a finished recording however the input ended) and reads the file back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "format/RecordingReader.h"
#include "util/InputFile.h"
#include "util/OutputFile.h"

namespace quorvane {

class EditedRecordingWriter {
 public:
  // The pointer position of a frame whose pointer is not to be drawn: far outside any picture,
  // as a screen cast writes it while it knows no position.
  static constexpr int32_t HiddenPointer = -32768;

  struct Drops {
    bool sound = false;    // every record without audio, HasSound 0
    bool pointer = false;  // every record's pointer hidden, no click
  };

  EditedRecordingWriter(const RecordingReader& in, const std::string& path, const std::vector<uint8_t>& stub,
                        Drops drops);

  // Frame `frame` of the input as it is (the drops still apply).
  void Copy(size_t frame);
  // Frame `frame`'s compressed packet as it is, behind another head and audio.
  void CopyPacket(size_t frame, int32_t cursorX, int32_t cursorY, uint8_t click, const std::vector<uint8_t>& audio);
  // A record of new parts; `packet` is compressed.
  void Add(int32_t cursorX, int32_t cursorY, uint8_t click, const std::vector<uint8_t>& audio,
           const std::vector<uint8_t>& packet);

  size_t Frames() const { return frames_; }
  // Writes FrameCount, DurationMs and StartTime, closes the file and checks that it reads back
  // as a whole recording of Frames() frames.
  void Finish(double startTime, int32_t durationMs);

 private:
  void WriteRecord(int32_t cursorX, int32_t cursorY, uint8_t click, const uint8_t* audio, size_t audioSize,
                   const uint8_t* packet, size_t packetSize);

  const RecordingReader& in_;
  InputFile source_;
  OutputFile out_;
  Drops drops_;
  int64_t headerOffset_ = 0;
  size_t frames_ = 0;
  std::vector<uint8_t> buffer_;
};

}  // namespace quorvane
