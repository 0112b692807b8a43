/*
 * Turns key grabs on the root window into calls of one handler. Register translates a key into a
 * key code and modifier mask, grabs it under each lock-key variant and records the pair by action.
 * ProcessPendingEvents strips the lock bits from a key press and looks for the recorded pair. The
 * lock masks depend on the keyboard mapping, so they are read at construction and again on
 * MappingNotify.
 */
#include "platform/x11/GlobalHotKeysX11.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <map>
#include <vector>

#include "platform/x11/DisplayConnectionX11.h"

namespace quorvane {

namespace {

struct Registration {
  KeyCode keyCode = 0;
  unsigned int modifiers = 0;  // X modifier mask without the lock keys
};

}  // namespace

struct GlobalHotKeysX11::Impl {
  explicit Impl(const char* displayName) : connection(displayName) {
    XSelectInput(connection.Get(), connection.Root(), KeyPressMask);
    FindLockMasks();
  }

  DisplayConnectionX11 connection;
  Handler handler;
  std::map<HotKeyAction, Registration> registrations;
  unsigned int numLockMask = 0, scrollLockMask = 0;

  unsigned int MaskOfKeySym(KeySym sym) {
    Display* dpy = connection.Get();
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    // Unused slots in the modifier map hold 0, so a missing key would otherwise match them and
    // give false modifier bits.
    if (code == 0) return 0;
    unsigned int mask = 0;
    if (XModifierKeymap* map = XGetModifierMapping(dpy)) {
      // The map has one row of max_keypermod slots for each modifier; a match in row 4 sets 1 << 4
      // = 16, which is Mod2Mask.
      for (int m = 0; m < 8; ++m)
        for (int k = 0; k < map->max_keypermod; ++k)
          if (map->modifiermap[m * map->max_keypermod + k] == code) mask |= 1u << m;
      XFreeModifiermap(map);
    }
    return mask;
  }

  void FindLockMasks() {
    numLockMask = MaskOfKeySym(XK_Num_Lock);
    scrollLockMask = MaskOfKeySym(XK_Scroll_Lock);
  }

  unsigned int LockMasks() const { return LockMask | numLockMask | scrollLockMask; }

  // Every combination of the lock modifiers, none included.
  std::vector<unsigned int> LockVariants() const {
    // Each nonzero lock doubles the list: masks 2, 16 and 0 take it from {0} to {0, 2} to {0, 2,
    // 16, 18}. The test in the inner loop prevents duplicates when two locks share a bit.
    std::vector<unsigned int> variants{0};
    for (unsigned int lock : {static_cast<unsigned int>(LockMask), numLockMask, scrollLockMask}) {
      if (lock == 0) continue;
      const size_t n = variants.size();
      for (size_t i = 0; i < n; ++i)
        if ((variants[i] & lock) == 0) variants.push_back(variants[i] | lock);
    }
    return variants;
  }

  void Ungrab(const Registration& r) {
    if (connection.Lost()) return;
    for (unsigned int lock : LockVariants())
      XUngrabKey(connection.Get(), r.keyCode, r.modifiers | lock, connection.Root());
    XFlush(connection.Get());
  }
};

GlobalHotKeysX11::GlobalHotKeysX11(const char* displayName) : impl_(std::make_unique<Impl>(displayName)) {}

GlobalHotKeysX11::~GlobalHotKeysX11() {
  for (const auto& [action, r] : impl_->registrations) impl_->Ungrab(r);
}

void GlobalHotKeysX11::SetHandler(Handler handler) { impl_->handler = std::move(handler); }

bool GlobalHotKeysX11::Register(HotKeyAction action, const HotKey& key) {
  Impl& d = *impl_;
  // The old key is released first, so a failed call leaves the action without a hotkey.
  Unregister(action);
  if (!key.IsSet() || d.connection.Lost()) return false;
  Display* dpy = d.connection.Get();
  // Key code 0 must never reach XGrabKey: there it means every key.
  const KeyCode code = XKeysymToKeycode(dpy, key.KeySym);
  if (code == 0) return false;

  Registration r;
  r.keyCode = code;
  if (key.Modifiers & HotKey::Shift) r.modifiers |= ShiftMask;
  if (key.Modifiers & HotKey::Control) r.modifiers |= ControlMask;
  if (key.Modifiers & HotKey::Alt) r.modifiers |= Mod1Mask;
  // The server accepts a repeated grab from the same client without an error, so a clash between
  // two actions must be found here.
  for (const auto& [otherAction, other] : d.registrations)
    if (other.keyCode == r.keyCode && other.modifiers == r.modifiers) return false;

  d.connection.BeginTrap();
  for (unsigned int lock : d.LockVariants())
    XGrabKey(dpy, code, r.modifiers | lock, d.connection.Root(), False, GrabModeAsync, GrabModeAsync);
  const int error = d.connection.EndTrap();
  if (error != 0 || d.connection.Lost()) {
    // Some variants may have been granted before the refusal: give them back.
    d.Ungrab(r);
    return false;
  }
  d.registrations[action] = r;
  return true;
}

bool GlobalHotKeysX11::Unregister(HotKeyAction action) {
  auto it = impl_->registrations.find(action);
  if (it == impl_->registrations.end()) return false;
  impl_->Ungrab(it->second);
  impl_->registrations.erase(it);
  return true;
}

int GlobalHotKeysX11::FileDescriptor() const { return impl_->connection.FileDescriptor(); }

void GlobalHotKeysX11::ProcessPendingEvents() {
  Impl& d = *impl_;
  d.connection.DrainEvents([&](XEvent& event) {
    if (event.type == MappingNotify) {
      XRefreshKeyboardMapping(&event.xmapping);
      d.FindLockMasks();
      return;
    }
    if (event.type != KeyPress) return;
    // Control with Num Lock on bit 16 arrives as 20 and becomes 4, which is ControlMask. Held
    // mouse buttons and modifiers such as Mod4 are dropped too.
    const unsigned int state = event.xkey.state & ~d.LockMasks() & (ShiftMask | ControlMask | Mod1Mask);
    for (const auto& [action, r] : d.registrations) {
      if (r.keyCode != event.xkey.keycode || r.modifiers != state) continue;
      if (d.handler) {
        Handler handler = d.handler;  // the handler may unregister everything
        handler(action);
      }
      // Leaving at once also keeps the loop from advancing through a map the handler may have
      // changed.
      break;
    }
  });
}

}  // namespace quorvane
