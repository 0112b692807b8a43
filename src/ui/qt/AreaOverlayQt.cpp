/*
 * Shows a frozen desktop picture over the screen and lets the user draw an area or pick a window
 * on it. Mouse and key events are turned into desktop coordinates or selection keys and passed to
 * selection_, which holds the whole state of the choice. Changed then asks for a repaint and notes
 * when the choice is over, and paintEvent draws whatever selection_ reports. Run drives this with
 * its own event loop and returns the outcome once finished_ is set or the window is gone.
 */
#include "ui/qt/AreaOverlayQt.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <cmath>

namespace quorvane {
namespace {

// The grab's pixels as Qt's 32-bit RGB, in place: the fourth byte, zero from the grab, opaque.
QImage OpaqueImage(const Rect& bounds, std::vector<uint8_t>& pixels) {
  // The format ignores the fourth byte, but Qt expects it to be 0xFF.
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;
  // The image only points at the vector's memory, so the vector must outlive it and must not be
  // resized. The explicit row length is four bytes per pixel with no padding.
  return QImage(pixels.data(), bounds.Width, bounds.Height, qsizetype(bounds.Width) * 4, QImage::Format_RGB32);
}

// Opposite handles share a cursor because they resize along the same line. Outside every handle
// and the area itself the crosshair stays.
Qt::CursorShape CursorFor(AreaSelection::Handle handle) {
  using H = AreaSelection::Handle;
  switch (handle) {
    case H::TopLeft:
    case H::BottomRight: return Qt::SizeFDiagCursor;
    case H::TopRight:
    case H::BottomLeft: return Qt::SizeBDiagCursor;
    case H::Left:
    case H::Right: return Qt::SizeHorCursor;
    case H::Top:
    case H::Bottom: return Qt::SizeVerCursor;
    case H::Inside: return Qt::SizeAllCursor;
    case H::None: break;
  }
  return Qt::CrossCursor;
}

}  // namespace

// The initialisers run in the order the members are declared: pixels_ has to hold the moved pixels
// before picture_ is built on its memory.
AreaOverlayQt::AreaOverlayQt(DesktopPicture picture, std::vector<AreaSelection::CandidateWindow> windows)
    : QWidget(nullptr,
              Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint),
      bounds_(picture.Bounds),
      pixels_(std::move(picture.Pixels)),
      picture_(OpaqueImage(bounds_, pixels_)),
      selection_(picture.Bounds, std::move(picture.Monitors), std::move(windows)) {
  // paintEvent covers the whole widget, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, move events come only while a button is held, and neither the hovered window
  // nor the cursor shape would follow the pointer.
  setMouseTracking(true);
  setCursor(Qt::CrossCursor);
  setFocusPolicy(Qt::StrongFocus);
  setWindowTitle(QString::fromUtf8(Title));
}

// Serves one choice per overlay: finished_ is never reset, so a second call would not wait for the
// user again.
std::optional<CaptureArea> AreaOverlayQt::Run() {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    // Past the window manager, over every monitor at once, in the desktop's own coordinates
    // (Qt's are those divided by its scale, where it scales).
    const qreal scale = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    // Rounding outwards leaves no uncovered strip: 2560 pixels at scale 1.5 are 1706.67 units and
    // become 1707.
    setGeometry(QRectF(bounds_.Left / scale, bounds_.Top / scale, bounds_.Width / scale, bounds_.Height / scale)
                    .toAlignedRect());
    show();
  } else {
    showFullScreen();
  }
  raise();
  QEventLoop loop;
  // A grab asked before the window is on the screen fails: the keys would go to whatever has the
  // focus, as no window manager gives it to an overlay past it.
  QElapsedTimer mapping;
  mapping.start();
  // Gives up waiting after five seconds and carries on, so a window that is never exposed cannot
  // hang the program here.
  while (!(windowHandle() && windowHandle()->isExposed()) && mapping.elapsed() < 5000)
    loop.processEvents(QEventLoop::AllEvents, 20);
  activateWindow();
  grabKeyboard();
  grabMouse();
  while (!finished_ && isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
  releaseMouse();
  releaseKeyboard();
  hide();
  // Covers Esc as well as an overlay that was hidden before anything was confirmed.
  if (selection_.GetState() != AreaSelection::State::Confirmed) return std::nullopt;
  return selection_.Result();
}

// Scales by the real widget size, not by a screen factor, so it holds for both ways of showing the
// overlay. With a picture 3840 wide starting at 0 in a widget 1920 wide, x = 100 becomes 200.
Point AreaOverlayQt::ToDesktop(QPointF at) const {
  const double scaleX = width() > 0 ? double(bounds_.Width) / width() : 1.0;
  const double scaleY = height() > 0 ? double(bounds_.Height) / height() : 1.0;
  return Point{bounds_.Left + int32_t(std::lround(at.x() * scaleX)),
               bounds_.Top + int32_t(std::lround(at.y() * scaleY))};
}

// The inverse of ToDesktop, left fractional so that scaled edges are not rounded twice.
QRectF AreaOverlayQt::ToWidget(const Rect& area) const {
  const double scaleX = bounds_.Width > 0 ? double(width()) / bounds_.Width : 1.0;
  const double scaleY = bounds_.Height > 0 ? double(height()) / bounds_.Height : 1.0;
  return QRectF((area.Left - bounds_.Left) * scaleX, (area.Top - bounds_.Top) * scaleY, area.Width * scaleX,
                area.Height * scaleY);
}

// Paints back to front: the dimmed picture, the hovered window, then the selection, which
// therefore stays on top where the two overlap.
void AreaOverlayQt::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(rect(), picture_);
  painter.fillRect(rect(), QColor(0, 0, 0, 128));  // dimmed: what is not chosen

  if (const std::optional<Rect> hovered = selection_.HoveredWindowFrame()) {
    const QRectF frame = ToWidget(*hovered);
    // Copies the undimmed pixels back. The source rectangle counts from the picture's own corner,
    // since bounds_ may start at a non-zero desktop position.
    painter.drawImage(
        frame, picture_,
        QRectF(hovered->Left - bounds_.Left, hovered->Top - bounds_.Top, hovered->Width, hovered->Height));
    painter.setPen(QPen(QColor(0, 120, 215), 2));
    // A pen two units wide reaches one unit to each side of its line, so the inset keeps the
    // outline within the window's frame.
    painter.drawRect(frame.adjusted(1, 1, -1, -1));
  }
  if (const std::optional<Rect>& chosen = selection_.Selection()) {
    const QRectF area = ToWidget(*chosen);
    painter.drawImage(area, picture_,
                      QRectF(chosen->Left - bounds_.Left, chosen->Top - bounds_.Top, chosen->Width, chosen->Height));
    painter.setPen(QPen(QColor(0, 120, 215), 1));
    // Half a unit outwards puts the border around the area rather than over its edge pixels.
    painter.drawRect(area.adjusted(-0.5, -0.5, 0.5, 0.5));
    for (const Rect& handle : selection_.HandleRects()) {
      const QRectF square = ToWidget(handle);
      painter.fillRect(square, Qt::white);
      painter.drawRect(square);
    }
    const QString size = QString::fromStdString(selection_.SizeText());
    if (!size.isEmpty()) {
      const QFontMetrics metrics(painter.font());
      QRectF label(0, 0, metrics.horizontalAdvance(size) + 8, metrics.height() + 4);
      // Above the area's top-left corner, or inside it where the desktop ends.
      label.moveBottomLeft(area.topLeft() + QPointF(0, -4));
      // With a label 20 high and an area starting at y = 10, the label would span -14 to 6, so it
      // moves inside to y = 14.
      if (label.top() < 0) label.moveTopLeft(area.topLeft() + QPointF(4, 4));
      painter.fillRect(label, QColor(0, 0, 0, 192));
      painter.setPen(Qt::white);
      painter.drawText(label, Qt::AlignCenter, size);
    }
  }
}

void AreaOverlayQt::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  selection_.PointerPressed(ToDesktop(event->position()));
  Changed();
}

void AreaOverlayQt::mouseMoveEvent(QMouseEvent* event) {
  const Point at = ToDesktop(event->position());
  selection_.PointerMoved(at);
  // During a drag the cursor keeps its shape, even when the pointer leaves the handle it started
  // on.
  if (!(event->buttons() & Qt::LeftButton)) setCursor(CursorFor(selection_.HandleAt(at)));
  Changed();
}

void AreaOverlayQt::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  selection_.PointerReleased(ToDesktop(event->position()));
  Changed();
}

// Qt sends this in place of the second press, and the override does not call mousePressEvent, so
// selection_ sees one press and one double click.
void AreaOverlayQt::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  selection_.DoubleClicked(ToDesktop(event->position()));
  Changed();
}

void AreaOverlayQt::keyPressEvent(QKeyEvent* event) {
  using Key = AreaSelection::Key;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  switch (event->key()) {
    case Qt::Key_Left: selection_.KeyPressed(Key::Left, shift); break;
    case Qt::Key_Right: selection_.KeyPressed(Key::Right, shift); break;
    case Qt::Key_Up: selection_.KeyPressed(Key::Up, shift); break;
    case Qt::Key_Down: selection_.KeyPressed(Key::Down, shift); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: selection_.KeyPressed(Key::Enter, shift); break;
    case Qt::Key_Escape: selection_.KeyPressed(Key::Escape, shift); break;
    // Other keys go to the base class and return before Changed, as the selection is untouched.
    default: QWidget::keyPressEvent(event); return;
  }
  Changed();
}

// Has to follow every event given to selection_: without it Run would not notice the end and the
// screen would show the old state. update() only schedules the repaint, so several quick moves can
// share one.
void AreaOverlayQt::Changed() {
  if (selection_.GetState() != AreaSelection::State::Selecting) finished_ = true;
  update();
}

}  // namespace quorvane
