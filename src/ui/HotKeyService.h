#pragma once
#include <cstdint>
#include <functional>

namespace quorvane {

// Modifier flags of a registration.
constexpr uint32_t MOD_ALT = 1;
constexpr uint32_t MOD_CONTROL = 2;
constexpr uint32_t MOD_SHIFT = 4;

// The system-wide hotkey service: a key combination registered under an id reaches the
// user-interface thread as that id (the WM_HOTKEY message) while it stays registered. Keys are
// Windows virtual-key codes, as the options store them.
class HotKeyService {
 public:
  using HotKeyHandler = std::function<void(int32_t id)>;
  virtual ~HotKeyService() = default;
  virtual void SetHandler(HotKeyHandler handler) = 0;
  // False when the combination cannot be had (another program holds it, key 0, no such key):
  // that registration simply never fires, and the others are unaffected.
  virtual bool RegisterHotKey(int32_t id, uint32_t modifiers, uint32_t virtualKey) = 0;
  virtual bool UnregisterHotKey(int32_t id) = 0;
};

}  // namespace quorvane
