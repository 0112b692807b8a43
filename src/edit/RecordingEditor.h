#pragma once
// Edits a recording into a new file without re-encoding anything the edit does not reach:
// frame records are copied byte for byte, and only the packets that must show something else
// are rebuilt from the decoded picture.
//   cut      keeps --from..--to; the first kept frame becomes one region of the whole picture,
//            the sound is cut at whole GSM blocks (40 ms) nearest the first kept frame's time.
//   squeeze  shortens every idle stretch (empty packets, no click, silence) to the time given.
//   redact   covers areas in every frame of a span; frames whose regions miss them stay as
//            they are, and the pointer is hidden while it is near them.
// The drops (sound, pointer) go with any of them or alone. The input is only read.
//
//   RecordingEditor editor(request);   // opens IN, checks the request against it
//   std::vector<std::string> said = editor.Write(stagingPath, progress);
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "edit/EditRequest.h"
#include "edit/FrameClock.h"
#include "format/RecordingReader.h"

namespace quorvane {

class EditedRecordingWriter;

class RecordingEditor {
 public:
  using Progress = std::function<void(size_t done, size_t total)>;
  // How near an area the pointer's arrow and click rings could reach into it (the arrow runs
  // 12 by 19 pixels from its tip, a ring 17 pixels around the click).
  static constexpr int32_t PointerReach = 24;

  // Opens the input and checks the request: throws EditError for OUT naming IN, a damaged
  // input, a span outside the recording, an area off the picture; RecordingFormatError or
  // FileError when IN cannot be read as a recording.
  explicit RecordingEditor(EditRequest request);

  const RecordingReader& Input() const { return in_; }
  // Writes the edited recording to `path` (a new or empty file). Returns lines that tell what
  // was done (the stretches removed, how close the sound is to the frames).
  std::vector<std::string> Write(const std::string& path, const Progress& progress = {});

  // "01:12" or "1:01:12" for a time in ms.
  static std::string ClockText(int64_t ms);

 private:
  void Cut(EditedRecordingWriter& out, const Progress& progress, std::vector<std::string>& said);
  void Squeeze(EditedRecordingWriter& out, const Progress& progress, std::vector<std::string>& said);
  void Redact(EditedRecordingWriter& out, const Progress& progress, std::vector<std::string>& said);
  void CopyAll(EditedRecordingWriter& out, const Progress& progress);
  // The span's first and last frame.
  size_t first_ = 0, last_ = 0;

  EditRequest request_;
  RecordingReader in_;
  FrameClock clock_;
  std::vector<uint8_t> stub_;
  double startTime_ = 0;
  int32_t durationMs_ = 0;
};

}  // namespace quorvane
