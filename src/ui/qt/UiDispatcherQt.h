#pragma once
#include <QObject>
#include <QPointer>

#include "util/UiDispatcher.h"

namespace quorvane {

// Posts work to the thread of `context` (the GUI thread) as a queued invocation; work posted
// after the context is gone is dropped.
class UiDispatcherQt final : public UiDispatcher {
 public:
  explicit UiDispatcherQt(QObject* context) : context_(context) {}
  void Post(std::function<void()> work) override;

 private:
  QPointer<QObject> context_;
};

}  // namespace quorvane
