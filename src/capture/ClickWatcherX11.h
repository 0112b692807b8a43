#pragma once
// The system-wide mouse watcher on X11: XInput 2 raw button events on the root window, read from
// a connection of its own. Raw events (version 2.1 and later) reach us even while another client
// holds a pointer grab, and selecting them grabs nothing, so no press is ever taken from its
// target. Nothing runs on a thread of its own: the hook procedure is called from
// ProcessPendingEvents(), on the event loop's thread.
#include <memory>

#include "capture/EventSourceX11.h"
#include "capture/MouseHook.h"

namespace quorvane {

class ClickWatcherX11 final : public MouseHook, public EventSourceX11 {
 public:
  // `displayName` null means $DISPLAY. Throws std::runtime_error when the display cannot be
  // opened or offers no XInput 2.1.
  explicit ClickWatcherX11(const char* displayName = nullptr);
  ~ClickWatcherX11() override;
  ClickWatcherX11(const ClickWatcherX11&) = delete;
  ClickWatcherX11& operator=(const ClickWatcherX11&) = delete;

  // Button 1 reaches the procedure as WM_LBUTTONDOWN, 3 as WM_RBUTTONDOWN, 2 as WM_MBUTTONDOWN,
  // releases as the matching ...UP, the wheel and extra buttons as other messages; always code 0.
  bool Install(HookProc proc) override;
  bool Uninstall() override;
  bool Installed() const;

  int FileDescriptor() const override;
  void ProcessPendingEvents() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane
