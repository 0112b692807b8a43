#pragma once
// The text of `quorvane-play --info`: one "name: value" a line.
#include <string>

#include "format/RecordingReader.h"

namespace quorvane {

class InfoReport {
 public:
  // Prints the header's fields and what the walk over the frame records found, after checking
  // that every packet inflates and paints within the screen. Returns false when the file is
  // malformed (a damaged record head or packet), with the reason in `damage` when given; a cut
  // or unfinished file is readable.
  // The text is appended to `out` (no iostreams: the Windows stub would carry their locales).
  static bool Print(const RecordingReader& reader, std::string& out, std::string* damage = nullptr);

  // An OLE Automation date as "yyyy-mm-dd hh:mm:ss".
  static std::string OleDateText(double oleDate);
};

}  // namespace quorvane
