#pragma once
// Steps a test takes while this thread sits in a modal loop (a dialog, a message box, a popup
// menu): a timer of the thread runs the first step until it returns true, then the next. The
// modal loops dispatch the timer, so the test acts from inside them as a user would. A step that
// has not come true within its time fails the test and closes what is open, so that the test
// comes back out of the loop instead of hanging in it.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>

namespace quorvane::test {

class ModalScript {
 public:
  using Step = std::function<bool()>;

  explicit ModalScript(std::chrono::milliseconds stepTime = std::chrono::seconds(15)) : stepTime_(stepTime) {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 50, &Tick);
  }
  ~ModalScript() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  void Then(Step step) { steps_.push_back(std::move(step)); }
  // Every step came true (none timed out).
  bool Finished() const { return steps_.empty() && !timedOut_; }
  // Done, one way or the other.
  bool Over() const { return steps_.empty(); }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ModalScript* self = current_;
    if (!self || self->running_ || self->steps_.empty()) return;
    const auto now = std::chrono::steady_clock::now();
    if (self->stepStarted_ == std::chrono::steady_clock::time_point{}) self->stepStarted_ = now;
    if (now - self->stepStarted_ > self->stepTime_) {
      ADD_FAILURE() << "step " << self->done_ + 1 << " of the modal script did not come true";
      self->timedOut_ = true;
      self->steps_.clear();
      EndMenu();
      if (HWND active = GetActiveWindow()) PostMessageW(active, WM_CLOSE, 0, 0);
      return;
    }
    self->running_ = true;  // a step may itself enter a modal loop that ticks
    Step step = self->steps_.front();
    if (step() && current_ == self && !self->steps_.empty()) {
      self->steps_.pop_front();
      ++self->done_;
      self->stepStarted_ = {};
    }
    self->running_ = false;
  }

  static inline ModalScript* current_ = nullptr;
  std::chrono::milliseconds stepTime_;
  UINT_PTR timer_ = 0;
  std::deque<Step> steps_;
  std::chrono::steady_clock::time_point stepStarted_{};
  int done_ = 0;
  bool running_ = false;
  bool timedOut_ = false;
};

}  // namespace quorvane::test
