#pragma once
#include <QIcon>
#include <QPixmap>

#include "recorder/RecorderState.h"

namespace quorvane {

// The pictures of the bar: the six 16x16 button glyphs and the three tray icons ("ico1" idle,
// "ico2" recording, "ico3" paused), painted at start-up instead of loaded, in a few flat colours.
class GlyphsQt {
 public:
  enum class Glyph { Start, Pause, Stop, Minimise, Exit, About };
  static QPixmap Paint(Glyph glyph);
  static QPixmap PaintTray(RecorderState state);
  static QIcon Icon(Glyph glyph) { return QIcon(Paint(glyph)); }
  static QIcon TrayIcon(RecorderState state) { return QIcon(PaintTray(state)); }
};

}  // namespace quorvane
