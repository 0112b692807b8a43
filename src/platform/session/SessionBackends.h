#pragma once
// The capture backends of a Linux desktop session, picked in one place for the bar and for
// quorvane-record: the X server's screen, clicks and hot keys, or on a Wayland session the screen
// cast portal with the desktop's global shortcuts. The choice follows CaptureBackendChoice. What
// the session cannot offer comes back empty (no clicks, no hot keys) with a line for the log, and
// the programs go on without it; only a screen that cannot be had is an error.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/CaptureBackendChoice.h"
#include "app/GlobalHotKeys.h"
#include "capture/CaptureArea.h"
#include "capture/ClickSource.h"
#include "capture/ScreenSource.h"

namespace quorvane {

class SessionBackends final {
 public:
  using Say = std::function<void(const std::string& line)>;

  struct Request {
    std::optional<CaptureBackendChoice::Backend> commandLine;  // the program's --backend
    // The program's options file: its section Capture may choose the backend, and keeps the
    // screen cast portal's restore token.
    std::string optionsPath;
    bool clicks = true;    // clicks are to be marked
    bool hotKeys = false;  // system-wide hot keys are wanted
    Say say;               // one line for the log, without the program's name
  };

  // A connection of a backend's own, read on the user-interface thread: call `process` when
  // `fileDescriptor` is readable and before the loop sleeps (a library may have queued messages
  // while a request waited for its reply). It throws std::runtime_error when the connection is lost.
  struct Events {
    int fileDescriptor = -1;
    std::function<void()> process;
  };

  // Throws std::runtime_error when the chosen screen cannot be recorded (no X display, a portal
  // asked for by name in a build without one).
  static SessionBackends Open(Request request);

  ~SessionBackends();
  SessionBackends(SessionBackends&&) noexcept;
  SessionBackends& operator=(SessionBackends&&) noexcept;

  CaptureBackendChoice::Backend Chosen() const { return chosen_; }
  ScreenSource& Screen() const { return *screen_; }
  ClickSource* Clicks() const { return clicks_.get(); }      // null: no clicks here
  GlobalHotKeys* HotKeys() const { return hotKeys_.get(); }  // null: no hot keys of our own
  const std::optional<Events>& ClickEvents() const { return clickEvents_; }
  const std::optional<Events>& HotKeyEvents() const { return hotKeyEvents_; }
  // What a recording of `asked` records on this session. On a screen cast the portal's picker has
  // chosen the monitor or window, so a monitor or window asked for by name or id records that
  // stream whole (`say` tells so); an area is cut from the stream, whose picture is at 0,0.
  CaptureArea AreaToRecord(const CaptureArea& asked, const Say& say) const;
  // Whether the screen cast's frames carried damage so far; nothing for the X server's screen.
  std::optional<bool> DamageSeen() const;

 private:
  SessionBackends() = default;
  void OpenX11(const Request& request);
  void OpenPortal(const Request& request);

  CaptureBackendChoice::Backend chosen_ = CaptureBackendChoice::Backend::X11;
  std::unique_ptr<ScreenSource> screen_;
  std::unique_ptr<ClickSource> clicks_;
  std::unique_ptr<GlobalHotKeys> hotKeys_;
  std::optional<Events> clickEvents_;
  std::optional<Events> hotKeyEvents_;
  std::function<bool()> damageSeen_;
};

}  // namespace quorvane
