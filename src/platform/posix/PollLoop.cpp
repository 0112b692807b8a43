/*
 * Runs callbacks on one thread from a poll over a wake-up eventfd, a signal pipe and the watched
 * descriptors. A round handles posted work first, then signals, then readable descriptors, then
 * due timers, and stops early once quit is set. Only the posted queue is guarded by a mutex; the
 * maps of readers, timers and signal handlers are not, and belong to the loop's thread. Their
 * callbacks are copied before they run, so that a handler may remove or replace its own
 * registration.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/posix/PollLoop.h"

namespace quorvane {

namespace {

using Clock = std::chrono::steady_clock;

// The write end of the signal self-pipe; the handler may only touch async-signal-safe things.
std::atomic<int> signalPipeWrite{-1};

void SignalToPipe(int signo) {
  // write may change errno under the code that the signal interrupted, so the old value is put
  // back at the end.
  const int savedErrno = errno;
  const int fd = signalPipeWrite.load();
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(signo);
    [[maybe_unused]] ssize_t n = write(fd, &byte, 1);  // a full pipe already holds a wake-up
  }
  errno = savedErrno;
}

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("event loop: " + what + ": " + std::strerror(errno));
}

}  // namespace

struct PollLoop::Impl {
  struct Timer {
    std::chrono::milliseconds interval;
    Clock::time_point due;
    bool repeat;
    Callback onTick;
  };

  int wakeFd = -1;  // eventfd: posted work waits
  int signalPipe[2] = {-1, -1};
  std::map<int, Callback> readers;
  std::map<TimerId, Timer> timers;
  TimerId nextTimerId = 1;
  std::map<int, Callback> signalHandlers;
  std::map<int, struct sigaction> previousActions;
  std::mutex postMutex;
  std::vector<std::function<void()>> posted;
  bool quit = false;

  void RunDueTimers() {
    const auto now = Clock::now();
    // Ids are gathered first because a handler may start or stop timers, which would upset a walk
    // over the map.
    std::vector<TimerId> due;
    for (auto& [id, timer] : timers)
      if (timer.due <= now) due.push_back(id);
    for (TimerId id : due) {
      auto it = timers.find(id);
      if (it == timers.end()) continue;  // stopped by an earlier handler of this round
      Callback onTick = it->second.onTick;
      if (it->second.repeat) {
        // Keep the cadence while on time; after a late tick start afresh, so ticks never pile up.
        it->second.due += it->second.interval;
        // With an interval of 100 ms and a due time of 1000, a tick handled at 1030 sets 1100, but
        // one handled at 1250 sets 1350.
        if (it->second.due <= now) it->second.due = now + it->second.interval;
      } else {
        timers.erase(it);
      }
      onTick();
      if (quit) return;
    }
  }

  int PollTimeout(std::chrono::milliseconds limit) const {
    auto wait = limit;
    const auto now = Clock::now();
    for (const auto& [id, timer] : timers) {
      // Rounded up, since rounding down could end the poll just before the timer is due and spin
      // with a zero timeout.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(timer.due - now);
      if (left < wait) wait = left;
    }
    // A timer is overdue, so poll must not wait; a negative timeout would make it wait forever.
    if (wait.count() < 0) return 0;
    return static_cast<int>(std::min<int64_t>(wait.count(), 1 << 30));
  }

  void RunPosted() {
    std::vector<std::function<void()>> work;
    {
      // The lock covers only the swap, so work may itself call Post without a deadlock; what it
      // posts runs in a later round.
      std::lock_guard<std::mutex> lock(postMutex);
      work.swap(posted);
    }
    for (size_t i = 0; i < work.size(); ++i) {
      work[i]();
      if (quit) {
        // Work not yet run stays queued, ahead of anything posted meanwhile, for a later round.
        std::lock_guard<std::mutex> lock(postMutex);
        posted.insert(posted.begin(), std::make_move_iterator(work.begin() + i + 1),
                      std::make_move_iterator(work.end()));
        // Round has already reset the eventfd by reading it, so it is raised again or the next
        // poll would not notice the work put back.
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(wakeFd, &one, sizeof one);
        return;
      }
    }
  }

  void RunSignals() {
    unsigned char bytes[64];
    for (;;) {
      const ssize_t n = read(signalPipe[0], bytes, sizeof bytes);
      if (n <= 0) return;
      for (ssize_t i = 0; i < n; ++i) {
        auto it = signalHandlers.find(bytes[i]);
        if (it != signalHandlers.end()) {
          Callback handler = it->second;
          handler();
        }
      }
    }
  }

  void Round(std::chrono::milliseconds limit) {
    std::vector<pollfd> fds;
    fds.push_back({wakeFd, POLLIN, 0});
    fds.push_back({signalPipe[0], POLLIN, 0});
    for (const auto& [fd, cb] : readers) fds.push_back({fd, POLLIN, 0});

    const int n = poll(fds.data(), fds.size(), PollTimeout(limit));
    // A signal that interrupts poll is no failure: its byte is picked up in the next round, and
    // due timers still run in this one.
    if (n < 0 && errno != EINTR) Fail("poll failed");
    if (n > 0) {
      if (fds[0].revents) {
        uint64_t count;
        [[maybe_unused]] ssize_t r = read(wakeFd, &count, sizeof count);
        RunPosted();
        if (quit) return;
      }
      if (fds[1].revents) {
        RunSignals();
        if (quit) return;
      }
      for (size_t i = 2; i < fds.size(); ++i) {
        // Any event counts, hang-ups and errors included, so that the watcher can find out by
        // reading.
        if (!fds[i].revents) continue;
        auto it = readers.find(fds[i].fd);
        if (it == readers.end()) continue;  // unwatched by an earlier handler
        Callback cb = it->second;
        cb();
        if (quit) return;
      }
    }
    RunDueTimers();
  }
};

PollLoop::PollLoop() : impl_(std::make_unique<Impl>()) {
  impl_->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (impl_->wakeFd < 0) Fail("cannot create the wake-up descriptor");
  if (pipe2(impl_->signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    // A constructor that throws gets no destructor call, so the first descriptor is closed here.
    close(impl_->wakeFd);
    Fail("cannot create the signal pipe");
  }
}

PollLoop::~PollLoop() {
  // Old dispositions come back first, so that signals stop reaching SignalToPipe before its pipe
  // is closed.
  for (const auto& [signo, action] : impl_->previousActions) sigaction(signo, &action, nullptr);
  if (!impl_->previousActions.empty()) signalPipeWrite.store(-1);
  close(impl_->wakeFd);
  close(impl_->signalPipe[0]);
  close(impl_->signalPipe[1]);
}

void PollLoop::WatchReadable(int fd, Callback onReadable) { impl_->readers[fd] = std::move(onReadable); }

void PollLoop::Unwatch(int fd) { impl_->readers.erase(fd); }

PollLoop::TimerId PollLoop::StartTimer(int32_t intervalMs, Callback onTick, bool repeat) {
  const std::chrono::milliseconds interval(std::max<int32_t>(intervalMs, 1));
  const TimerId id = impl_->nextTimerId++;
  impl_->timers[id] = Impl::Timer{interval, Clock::now() + interval, repeat, std::move(onTick)};
  return id;
}

void PollLoop::StopTimer(TimerId id) { impl_->timers.erase(id); }

void PollLoop::WatchSignal(int signo, Callback onSignal) {
  const int mine = impl_->signalPipe[1];
  // The exchange claims the process-wide slot if it is empty; otherwise it leaves the current
  // holder in expected, which is accepted when that is this loop.
  int expected = -1;
  if (!signalPipeWrite.compare_exchange_strong(expected, mine) && expected != mine)
    throw std::runtime_error("event loop: another loop already watches signals");
  impl_->signalHandlers[signo] = std::move(onSignal);
  // Watching a signal again only replaces the callback; saving the disposition twice would record
  // SignalToPipe as the previous one.
  if (impl_->previousActions.count(signo)) return;
  struct sigaction action {};
  action.sa_handler = SignalToPipe;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  struct sigaction previous {};
  if (sigaction(signo, &action, &previous) != 0) Fail("cannot catch signal " + std::to_string(signo));
  impl_->previousActions[signo] = previous;
}

void PollLoop::Post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(impl_->postMutex);
    impl_->posted.push_back(std::move(work));
  }
  const uint64_t one = 1;
  // The eventfd is a counter, so several posts before the loop wakes are cleared by one read.
  [[maybe_unused]] ssize_t n = write(impl_->wakeFd, &one, sizeof one);
}

void PollLoop::Run() {
  impl_->quit = false;
  while (!impl_->quit) impl_->Round(std::chrono::hours(1));
}

void PollLoop::RunOnce(std::chrono::milliseconds timeout) {
  impl_->quit = false;
  impl_->Round(timeout);
}

void PollLoop::Quit() { impl_->quit = true; }

}  // namespace quorvane
