#pragma once
// The three global hot keys through RegisterHotKey on a message-only window of their own: a
// WM_HOTKEY arrives on the thread that registered the keys, which is the recording's thread.
#include <memory>

#include "app/GlobalHotKeys.h"

namespace quorvane {

class GlobalHotKeysWin32 final : public GlobalHotKeys {
 public:
  GlobalHotKeysWin32();            // throws std::runtime_error when its window cannot be made
  ~GlobalHotKeysWin32() override;  // unregisters every key
  GlobalHotKeysWin32(const GlobalHotKeysWin32&) = delete;
  GlobalHotKeysWin32& operator=(const GlobalHotKeysWin32&) = delete;

  void SetHandler(Handler handler) override;
  bool Register(HotKeyAction action, const HotKey& key) override;
  bool Unregister(HotKeyAction action) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane
