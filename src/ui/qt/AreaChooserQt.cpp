#include "ui/qt/AreaChooserQt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include "app/DesktopPicture.h"
#include "ui/qt/AreaOverlayQt.h"

namespace quorvane {

std::optional<CaptureArea> AreaChooserQt::Choose(const Rect& last) {
  // The settings dialog has just closed: the windows below it repaint before the picture is taken.
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 200) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  std::vector<AreaSelection::CandidateWindow> windows;
  if (listWindows_) windows = listWindows_();
  AreaOverlayQt overlay(DesktopPicture::Grab(screen_), std::move(windows));
  if (!last.IsEmpty()) overlay.Preselect(last);
  return overlay.Run();
}

}  // namespace quorvane
