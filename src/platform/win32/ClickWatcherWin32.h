#pragma once
// Mouse button presses anywhere on the desktop through a low-level mouse hook. The system calls
// the hook on the thread that installed it while that thread waits for messages, which is the
// thread of the recording: presses reach the handler there, and every event goes on unchanged.
#include "capture/ClickSource.h"

namespace quorvane {

class ClickWatcherWin32 final : public ClickSource {
 public:
  ClickWatcherWin32() = default;
  ~ClickWatcherWin32() override;
  ClickWatcherWin32(const ClickWatcherWin32&) = delete;
  ClickWatcherWin32& operator=(const ClickWatcherWin32&) = delete;

  bool Start(PressHandler onPress) override;
  bool Stop() override;

 private:
  void* hook_ = nullptr;
};

}  // namespace quorvane
