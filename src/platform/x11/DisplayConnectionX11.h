#pragma once
// One connection to an X server, closed with its owner. Xlib's default error handlers end the
// process; a recorder must instead finish its file, so every connection made here reports
// protocol errors to whoever trapped them and marks itself lost on an I/O error (the server went
// away), leaving it to the caller to stop cleanly.
//
// Internal to the X11 layer: this header pulls in Xlib, so public headers must not include it.
#include <X11/Xlib.h>

#include <string>

namespace quorvane {

class DisplayConnectionX11 {
 public:
  // `displayName` null means $DISPLAY. Throws std::runtime_error when the display cannot be opened.
  explicit DisplayConnectionX11(const char* displayName);
  ~DisplayConnectionX11();
  DisplayConnectionX11(const DisplayConnectionX11&) = delete;
  DisplayConnectionX11& operator=(const DisplayConnectionX11&) = delete;

  Display* Get() const { return display_; }
  int FileDescriptor() const { return ConnectionNumber(display_); }
  Window Root() const { return DefaultRootWindow(display_); }
  const std::string& Name() const { return name_; }

  // True once the connection has failed; every later request fails at once.
  bool Lost() const;
  // Throws std::runtime_error naming the display when the connection has failed.
  void ThrowIfLost() const;

  // Reads every event already received, without blocking, and hands each to `handle`. Throws
  // std::runtime_error when the connection has been lost.
  template <class Handle>
  void DrainEvents(Handle&& handle) {
    ThrowIfLost();
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      handle(event);
    }
    ThrowIfLost();
  }

  // Collects protocol errors of the requests made between the two calls instead of reporting
  // them; EndTrap waits for the server and returns the first error code, or 0 (Success).
  void BeginTrap();
  int EndTrap();

 private:
  Display* display_ = nullptr;
  std::string name_;
};

}  // namespace quorvane
