#pragma once
#include <functional>

#include "app/HotKey.h"
#include "app/HotKeyAction.h"

namespace quorvane {

// The system-wide hot key service: a key combination registered for an action reaches the
// user-interface thread as that action while it stays registered.
class GlobalHotKeys {
 public:
  using Handler = std::function<void(HotKeyAction action)>;
  virtual ~GlobalHotKeys() = default;
  virtual void SetHandler(Handler handler) = 0;
  // False when the combination cannot be had (another program holds it, no key, a key this
  // keyboard lacks): that action's key simply never fires, and the others are unaffected.
  // Registering an action again replaces its combination.
  virtual bool Register(HotKeyAction action, const HotKey& key) = 0;
  virtual bool Unregister(HotKeyAction action) = 0;
};

}  // namespace quorvane
