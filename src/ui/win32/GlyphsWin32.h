#pragma once
// The pictures of the bar drawn with GDI: the six 16x16 button glyphs and the three tray icons
// (idle, recording, paused), made at start-up instead of loaded, in a few flat colours.
#include <windows.h>

#include "recorder/RecorderState.h"

namespace quorvane {

class GlyphsWin32 {
 public:
  enum class Glyph { Start, Pause, Stop, Minimise, Exit, About };

  // Draws `glyph` into the 16x16 square at (left, top) of `dc`.
  static void Draw(HDC dc, Glyph glyph, int left, int top);
  // A new 16x16 icon for the state; the caller destroys it (DestroyIcon). Null when GDI fails.
  static HICON CreateStateIcon(RecorderState state);
};

}  // namespace quorvane
