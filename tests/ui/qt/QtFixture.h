#pragma once
// Drives the Qt bar on the Xvfb display of the test: a tray host (trayer) started once per
// program, real input through xdotool, and waits that poll while the event loop runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QThread>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/FakeBarParts.h"
#include "ui/qt/BarWindowQt.h"

namespace quorvane::test {

// Polls `condition` for up to `ms` while events are processed.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  return true;
}

// Lets queued X events arrive and be handled.
inline void Settle(int ms = 300) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

inline void Xdo(const std::string& args) {
  const std::string command = "xdotool " + args;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class TrayHost {
 public:
  static void Start() {
    static QProcess* trayer = nullptr;
    if (trayer) return;
    trayer = new QProcess;
    trayer->start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                             "--heighttype", "pixel", "--height", "24", "--SetDockType", "true"});
    trayer->waitForStarted(10000);
    WaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); });
  }
};

class QtBarFixture : public ::testing::Test, protected FakeBarParts {
 protected:
  QtBarFixture() : FakeBarParts(320, 240) {}
  void SetUp() override {
    TrayHost::Start();
    window = std::make_unique<BarWindowQt>(Parts());
    window->show();
    ASSERT_TRUE(WaitFor([&] { return window->isVisible() && window->windowHandle()->isExposed(); }));
    Settle();
  }
  void TearDown() override {
    window.reset();
    Settle(100);
  }
  // A point of the bar in screen coordinates.
  std::string At(int x, int y) {
    QPoint p = window->mapToGlobal(QPoint(x, y));
    return std::to_string(p.x()) + " " + std::to_string(p.y());
  }

  std::unique_ptr<BarWindowQt> window;
};

}  // namespace quorvane::test
