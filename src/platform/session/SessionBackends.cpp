/*
 * Settles on one backend, X11 or the screen cast portal, and then builds the screen source and the
 * optional click and hot key sources for it. Open runs exactly one of OpenX11 and OpenPortal on a
 * fresh object and returns it. A failed click or hot key source is caught and reported, while an
 * exception from making the screen passes through to the caller. Later queries depend on the
 * choice stored then.
 */
#include "platform/session/SessionBackends.h"

#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <utility>

#include "app/OptionsFile.h"
#include "platform/x11/ClickWatcherX11.h"
#include "platform/x11/GlobalHotKeysX11.h"
#include "platform/x11/ScreenGrabberX11.h"
#ifdef QUORVANE_HAVE_PORTAL
#include "platform/wayland/GlobalShortcutsPortal.h"
#include "platform/wayland/PortalScreen.h"
#endif

namespace quorvane {

namespace {

// The callback holds a reference, not ownership. Callers move the unique_ptr into a member
// afterwards, which leaves the object itself in place, so the reference holds as long as that
// member keeps it.
SessionBackends::Events EventsOf(EventSourceX11& source) {
  return {source.FileDescriptor(), [&source] { source.ProcessPendingEvents(); }};
}

}  // namespace

SessionBackends::~SessionBackends() = default;
// The event callbacks point at heap objects, so they still work after a move. The moved-from
// object has a null screen_, and Screen() must not be called on it.
SessionBackends::SessionBackends(SessionBackends&&) noexcept = default;
SessionBackends& SessionBackends::operator=(SessionBackends&&) noexcept = default;

SessionBackends SessionBackends::Open(Request request) {
  // Calling an empty std::function throws, so a silent one stands in and the code below can report
  // without testing.
  if (!request.say) request.say = [](const std::string&) {};
  SessionBackends backends;
  backends.chosen_ =
      CaptureBackendChoice::Choose(request.commandLine, OptionsFile(request.optionsPath).ReadCapture().Backend,
                                   std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"));
#ifndef QUORVANE_HAVE_PORTAL
  if (backends.chosen_ == CaptureBackendChoice::Backend::Portal) {
    // Fatal only if the command line named a backend; a portal chosen from the options file or the
    // environment falls back to X11.
    if (request.commandLine) throw std::runtime_error("this build has no screen cast portal backend");
    request.say("this build has no screen cast portal backend; recording the X server's screen");
    backends.chosen_ = CaptureBackendChoice::Backend::X11;
  }
#endif
  if (backends.chosen_ == CaptureBackendChoice::Backend::Portal) {
    backends.OpenPortal(request);
  } else {
    backends.OpenX11(request);
  }
  return backends;
}

void SessionBackends::OpenX11(const Request& request) {
  screen_ = std::make_unique<ScreenGrabberX11>(nullptr);
  if (request.clicks) {
    // As with a refused mouse hook, recordings go on without click marks.
    try {
      auto watcher = std::make_unique<ClickWatcherX11>(nullptr);
      // Set only once the constructor has succeeded: after a throw both the events and the source
      // stay empty.
      clickEvents_ = EventsOf(*watcher);
      clicks_ = std::move(watcher);
    } catch (const std::exception& e) {
      request.say(std::string("clicks cannot be marked: ") + e.what());
    }
  }
  if (request.hotKeys) {
    try {
      auto keys = std::make_unique<GlobalHotKeysX11>(nullptr);
      hotKeyEvents_ = EventsOf(*keys);
      hotKeys_ = std::move(keys);
    } catch (const std::exception& e) {
      request.say(std::string("no hot keys: ") + e.what());
    }
  }
}

void SessionBackends::OpenPortal([[maybe_unused]] const Request& request) {
#ifdef QUORVANE_HAVE_PORTAL
  // The portal's session opens when the first recording starts (its dialog may appear then).
  const OptionsFile optionsFile(request.optionsPath);
  PortalScreen::Hooks hooks;
  // The lambdas outlive this function, so each holds its own copy of optionsFile.
  hooks.readToken = [optionsFile] { return optionsFile.ReadCapture().RestoreToken; };
  hooks.keepToken = [optionsFile](const std::string& token) { optionsFile.WriteRestoreToken(token); };
  hooks.say = request.say;
  auto cast = std::make_unique<PortalScreen>(std::move(hooks));
  // The raw pointer must be taken before the move below empties cast; screen_ then keeps the
  // object alive.
  damageSeen_ = [cast = cast.get()] { return cast->DamageSeen(); };
  screen_ = std::move(cast);
  if (request.clicks) request.say("Wayland does not let clicks outside our windows be seen; none are marked");
  if (!request.hotKeys) return;
  // Hot keys from the desktop's global shortcuts portal where it has one (KDE); else an XWayland
  // server may still take the hot keys of X11 programs; without either, keys bound in the
  // compositor to `quorvane --command` do their work.
  try {
    auto keys = std::make_unique<GlobalShortcutsPortal>(request.say);
    hotKeyEvents_ = Events{keys->FileDescriptor(), [k = keys.get()] { k->ProcessPendingEvents(); }};
    hotKeys_ = std::move(keys);
    request.say("hot keys through the desktop's global shortcuts portal; the desktop may ask to confirm them");
    return;
  } catch (const std::exception& e) {
    // No return here: the failure is logged and the X11 hot keys are tried next.
    request.say(e.what());
  }
  try {
    auto keys = std::make_unique<GlobalHotKeysX11>(nullptr);
    hotKeyEvents_ = EventsOf(*keys);
    hotKeys_ = std::move(keys);
  } catch (const std::exception&) {
    request.say("no hot keys of our own here; bind `quorvane --command start|pause|resume|stop` in the compositor");
  }
#endif
}

CaptureArea SessionBackends::AreaToRecord(const CaptureArea& asked, const Say& say) const {
  if (chosen_ != CaptureBackendChoice::Backend::Portal) return asked;
  if (asked.What != CaptureArea::Kind::Monitor && asked.What != CaptureArea::Kind::Window) return asked;
  // Unlike the request's, this `say` may be empty.
  if (say)
    say(std::string("on Wayland the screen cast portal's own picker chooses the ") +
        (asked.What == CaptureArea::Kind::Monitor ? "monitor (\"" + asked.MonitorName + "\" is not looked up)"
                                                  : "window (the id given is not looked up)") +
        ": the stream it gives is recorded whole");
  return CaptureArea{};
}

// Only OpenPortal sets damageSeen_, so an X11 session gives nullopt rather than false.
std::optional<bool> SessionBackends::DamageSeen() const {
  if (!damageSeen_) return std::nullopt;
  return damageSeen_();
}

}  // namespace quorvane
