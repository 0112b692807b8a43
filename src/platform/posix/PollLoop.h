#pragma once
// The event loop of a headless program: one thread waits in poll() on file descriptors (an X
// connection, a self-pipe for signals, a wake-up for posted work) and runs timers between them.
//
// Timers behave like a message-loop timer: a tick that falls due while a handler runs is handled
// once the loop is free, and ticks that were missed meanwhile are not caught up. Signals are
// turned into ordinary callbacks on the loop's thread through a self-pipe, so a handler may do
// anything a normal event handler does.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "util/UiDispatcher.h"

namespace quorvane {

class PollLoop final : public UiDispatcher {
 public:
  using Callback = std::function<void()>;
  using TimerId = int32_t;

  PollLoop();  // throws std::runtime_error when the wake-up descriptors cannot be made
  ~PollLoop() override;
  PollLoop(const PollLoop&) = delete;
  PollLoop& operator=(const PollLoop&) = delete;

  // Calls `onReadable` on the loop's thread whenever `fd` can be read (or has hung up). One
  // watcher per descriptor; watching it again replaces the callback.
  void WatchReadable(int fd, Callback onReadable);
  void Unwatch(int fd);

  // Calls `onTick` every `intervalMs` (at least 1), or once when `repeat` is false.
  TimerId StartTimer(int32_t intervalMs, Callback onTick, bool repeat = true);
  void StopTimer(TimerId id);  // unknown or already finished ids are ignored

  // Catches `signo` from now on and calls `onSignal` on the loop's thread; the previous
  // disposition comes back when the loop is destroyed. Only one PollLoop may watch signals.
  void WatchSignal(int signo, Callback onSignal);

  // Any thread: queues `work` for the loop's thread and wakes the loop.
  void Post(std::function<void()> work) override;

  // Runs until Quit is called (from a handler, or posted from another thread).
  void Run();
  // Waits at most `timeout` for one round of events and handles them; for tests and nested waits.
  void RunOnce(std::chrono::milliseconds timeout);
  void Quit();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane
