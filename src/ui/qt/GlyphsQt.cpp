/*
 * Draws the small button and tray pictures in code with QPainter, so no image has to be loaded.
 * Paint and PaintTray follow the same path: take a transparent pixmap from Blank, switch on the
 * requested value, draw in a few flat colours and return the pixmap. The tray states share
 * PaintCamera and differ in the body colour and the mark drawn over it.
 */
#include "ui/qt/GlyphsQt.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvane {
namespace {

// A new QPixmap has undefined contents, so it must be filled before anything is painted on it; the
// transparent fill also gives it an alpha channel.
QPixmap Blank() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

const QColor kRed(0xC0, 0x00, 0x00);
const QColor kDarkRed(0x80, 0x00, 0x00);
const QColor kNavy(0x00, 0x00, 0x80);
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kGreen(0x00, 0x80, 0x00);
const QColor kYellow(0xFF, 0xC0, 0x00);

// The tray's base: a small camera body with its lens, in the state's colour.
void PaintCamera(QPainter& p, const QColor& body) {
  p.setPen(QPen(kBlack, 1));
  p.setBrush(body);
  // Half coordinates centre a one-pixel pen on a pixel: the edge at 1.5 covers column 1 exactly
  // instead of blurring over two.
  p.drawRoundedRect(QRectF(1.5, 4.5, 10, 8), 1.5, 1.5);
  QPolygonF lens;
  lens << QPointF(11.5, 7) << QPointF(15, 5) << QPointF(15, 12) << QPointF(11.5, 10);
  p.drawPolygon(lens);
}

}  // namespace

QPixmap GlyphsQt::Paint(Glyph glyph) {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, true);
  switch (glyph) {
    case Glyph::Start:  // the record dot
      p.setPen(QPen(kDarkRed, 1));
      p.setBrush(kRed);
      p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
      break;
    case Glyph::Pause:  // two bars
      // Whole-pixel rectangles need no smoothing. Columns 3 to 6 and 9 to 12 leave three empty
      // columns on either side.
      p.setRenderHint(QPainter::Antialiasing, false);
      p.fillRect(QRect(3, 3, 4, 10), kNavy);
      p.fillRect(QRect(9, 3, 4, 10), kNavy);
      break;
    case Glyph::Stop:  // a square
      p.setRenderHint(QPainter::Antialiasing, false);
      p.fillRect(QRect(3, 3, 10, 10), kBlack);
      break;
    case Glyph::Minimise:  // a bar at the bottom, an arrow down to it
      p.setRenderHint(QPainter::Antialiasing, false);
      p.fillRect(QRect(3, 12, 10, 2), kNavy);
      {
        QPolygon arrow;
        arrow << QPoint(4, 5) << QPoint(12, 5) << QPoint(8, 10);
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawPolygon(arrow);
      }
      break;
    case Glyph::Exit:  // a cross
      p.setPen(QPen(kRed, 2.2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(4, 4), QPointF(12, 12));
      p.drawLine(QPointF(12, 4), QPointF(4, 12));
      break;
    case Glyph::About:  // an "i" in a circle
      p.setPen(QPen(kNavy, 1));
      p.setBrush(QColor(0x40, 0x80, 0xFF));
      p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
      p.setRenderHint(QPainter::Antialiasing, false);
      p.fillRect(QRect(7, 4, 2, 2), Qt::white);
      p.fillRect(QRect(7, 7, 2, 5), Qt::white);
      break;
  }
  return pixmap;
}

QPixmap GlyphsQt::PaintTray(RecorderState state) {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, true);
  switch (state) {
    case RecorderState::Idle:  // grey camera
      PaintCamera(p, QColor(0xA0, 0xA0, 0xA0));
      break;
    case RecorderState::Recording:  // camera with a red dot
      // The body must be painted first, because the dot drawn afterwards lies on top of it.
      PaintCamera(p, QColor(0x40, 0x40, 0x40));
      p.setPen(QPen(Qt::white, 1));
      p.setBrush(kRed);
      p.drawEllipse(QRectF(3, 5.5, 6, 6));
      break;
    case RecorderState::Paused:  // camera with two yellow bars
      PaintCamera(p, QColor(0x40, 0x40, 0x40));
      p.setRenderHint(QPainter::Antialiasing, false);
      p.fillRect(QRect(4, 6, 2, 5), kYellow);
      p.fillRect(QRect(7, 6, 2, 5), kYellow);
      break;
  }
  return pixmap;
}

}  // namespace quorvane
