#include "ui/qt/UiDispatcherQt.h"

#include <QMetaObject>
#include <QtGlobal>

#include <exception>

namespace quorvane {

void UiDispatcherQt::Post(std::function<void()> work) {
  QObject* context = context_.data();
  if (!context) return;
  // An exception must not unwind through Qt's event loop; posted work has no caller to tell, so
  // it is said on the terminal.
  QMetaObject::invokeMethod(
      context,
      [work = std::move(work)] {
        try {
          work();
        } catch (const std::exception& e) {
          qWarning("Quorvane: %s", e.what());
        }
      },
      Qt::QueuedConnection);
}

}  // namespace quorvane
