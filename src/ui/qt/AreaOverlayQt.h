#pragma once
#include <QImage>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/AreaSelection.h"
#include "app/DesktopPicture.h"

namespace quorvane {

// The full-screen overlay on which an area is drawn or a window picked: the frozen picture,
// dimmed, with the selection bright in its border and handles, its size while dragging, and the
// window a click would pick outlined. AreaSelection decides; this paints and passes events on.
// On X11 it spans every monitor at the picture's desktop position; elsewhere (a screen cast's
// picture on Wayland) it fills the screen and scales.
class AreaOverlayQt final : public QWidget {
 public:
  // The window's name, for tools that look for it; it shows no title bar.
  static constexpr const char* Title = "选择录制范围";

  // Takes the picture over: a desktop of several large monitors is a few hundred MB, shown
  // without a copy.
  AreaOverlayQt(DesktopPicture picture, std::vector<AreaSelection::CandidateWindow> windows);

  // Starts with this area chosen, as the last recording had it.
  void Preselect(const Rect& area) { selection_.Preselect(area); }
  // Shows the overlay and waits for Enter, a double click or Esc. The choice; nothing on Esc.
  std::optional<CaptureArea> Run();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Point ToDesktop(QPointF at) const;
  QRectF ToWidget(const Rect& area) const;
  void Changed();

  Rect bounds_;
  std::vector<uint8_t> pixels_;  // what picture_ shows
  QImage picture_;
  AreaSelection selection_;
  bool finished_ = false;
};

}  // namespace quorvane
