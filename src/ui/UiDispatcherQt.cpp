/*
 * Queues work to the event loop of the context object's thread, or drops it without one.
 */
#include "ui/UiDispatcherQt.h"

#include <QMetaObject>

namespace quorvane {

void UiDispatcherQt::Post(std::function<void()> work) {
  QObject* context = context_.data();
  if (!context) return;
  QMetaObject::invokeMethod(context, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

}  // namespace quorvane
