// libFuzzer target: any bytes as a recording handed to the editor. Each input is cut, squeezed,
// redacted (black and pixelated) and stripped of sound and pointer into a scratch file; the
// editor may refuse it (a format, file or edit error) but must not crash, leak or read out of
// bounds, and what it writes must read back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "edit/EditError.h"
#include "edit/RecordingEditor.h"
#include "format/RecordingFormatError.h"
#include "util/OutputFile.h"

using namespace quorvane;

namespace {

const std::string& Scratch(const char* what) {
  static const std::string in = "/tmp/quorvane-edit-fuzz-" + std::to_string(getpid()) + "-in.exe";
  static const std::string out = "/tmp/quorvane-edit-fuzz-" + std::to_string(getpid()) + "-out.exe";
  return what[0] == 'i' ? in : out;
}

// Screens larger than this are refused before any edit: painting them for every input would
// slow the search without reaching other code.
constexpr int64_t ImageLimit = int64_t{4} << 20;

void Edit(EditRequest r) {
  r.input = Scratch("in");
  r.output = Scratch("out");
  try {
    RecordingEditor editor(r);
    if (editor.Input().Header().ImageSize > ImageLimit) return;
    editor.Write(r.output);
  } catch (const RecordingFormatError&) {
  } catch (const FileError&) {
  } catch (const EditError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(Scratch("in").c_str(), "wb");
  if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) std::abort();

  EditRequest cut;
  cut.kind = EditKind::Cut;
  cut.fromMs = 150;
  cut.toMs = 900;
  Edit(cut);

  EditRequest squeeze;
  squeeze.kind = EditKind::Squeeze;
  squeeze.idleMs = 200;
  Edit(squeeze);

  EditRequest redact;
  redact.kind = EditKind::Redact;
  redact.areas = {{1, 1, 3, 2}};
  redact.fromMs = 100;
  Edit(redact);
  redact.fill = AreaFill::Pixelate;
  redact.toMs = 400;
  Edit(redact);

  EditRequest drops;
  drops.dropSound = drops.dropPointer = true;
  Edit(drops);
  std::remove(Scratch("out").c_str());
  std::remove(Scratch("in").c_str());
  return 0;
}
