#pragma once
// Steps a test takes while this thread sits in a modal loop (a dialog, a message box, a popup
// menu): a timer of the thread runs the first step until it returns true, then the next. The
// modal loops dispatch the timer, so the test acts from inside them as a user would.
#include <windows.h>

#include <deque>
#include <functional>

namespace quorvane::test {

class ModalScript {
 public:
  using Step = std::function<bool()>;

  ModalScript() {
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
  bool Finished() const { return steps_.empty(); }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ModalScript* self = current_;
    if (!self || self->running_ || self->steps_.empty()) return;
    self->running_ = true;  // a step may itself enter a modal loop that ticks
    Step step = self->steps_.front();
    if (step() && current_ == self && !self->steps_.empty()) self->steps_.pop_front();
    self->running_ = false;
  }

  static inline ModalScript* current_ = nullptr;
  UINT_PTR timer_ = 0;
  std::deque<Step> steps_;
  bool running_ = false;
};

}  // namespace quorvane::test
