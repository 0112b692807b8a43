#pragma once
// The system-wide mouse watcher on X11: XInput 2 raw button events on the root window, read from
// a connection of its own. Raw events (version 2.1 and later) reach us even while another client
// holds a pointer grab, and selecting them grabs nothing, so no press is ever taken from its
// target. Nothing runs on a thread of its own: the press handler is called from
// ProcessPendingEvents(), on the event loop's thread.
#include <memory>

#include "capture/ClickSource.h"
#include "platform/x11/EventSourceX11.h"

namespace quorvane {

class ClickWatcherX11 final : public ClickSource, public EventSourceX11 {
 public:
  // `displayName` null means $DISPLAY. Throws std::runtime_error when the display cannot be
  // opened or offers no XInput 2.1.
  explicit ClickWatcherX11(const char* displayName = nullptr);
  ~ClickWatcherX11() override;
  ClickWatcherX11(const ClickWatcherX11&) = delete;
  ClickWatcherX11& operator=(const ClickWatcherX11&) = delete;

  // Button 1 is reported as Left, 3 as Right, the middle button, wheels and extra buttons as
  // Other; releases are not reported.
  bool Start(PressHandler onPress) override;
  bool Stop() override;
  bool Watching() const;

  int FileDescriptor() const override;
  void ProcessPendingEvents() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane
