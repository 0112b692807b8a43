#pragma once
// The user-interface thread of the audio tests: posts from any thread wait in a queue until the
// test thread runs them, so a test decides exactly when notifications arrive.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "util/UiDispatcher.h"

namespace quorvane::test {

class QueueDispatcher : public UiDispatcher {
 public:
  void Post(std::function<void()> work) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(work));
    }
    posted_.notify_all();
  }

  size_t Pending() {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
  }

  // Runs what is queued now, in order; an exception of one item propagates after it is removed.
  size_t RunPending() {
    size_t n = Pending();
    for (size_t i = 0; i < n; ++i) RunOne();
    return n;
  }

  // Runs posts as they come until `done` holds or the time is up; true when `done` held.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (!WaitForPost(deadline)) return done();
      RunPending();
    }
    return true;
  }

  // Runs posts as they come for the whole of `span`.
  void RunFor(std::chrono::milliseconds span) {
    const auto deadline = std::chrono::steady_clock::now() + span;
    while (WaitForPost(deadline)) RunPending();
  }

 private:
  bool WaitForPost(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    return posted_.wait_until(lock, deadline, [this] { return !queue_.empty(); });
  }

  void RunOne() {
    std::function<void()> work;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty()) return;
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    work();
  }

  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace quorvane::test
