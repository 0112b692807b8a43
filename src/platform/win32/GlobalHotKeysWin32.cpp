/*
 * Turns system-wide key combinations into calls of one handler, using a hidden window that
 * receives WM_HOTKEY. Each action maps to a fixed id, under which Register and Unregister claim
 * and release its key and by which the window procedure finds the action again. Windows ties hot
 * keys to the window's thread, so the object must be built, used and destroyed on one thread that
 * pumps messages.
 */
#include "platform/win32/GlobalHotKeysWin32.h"

#include <windows.h>

#include <stdexcept>

#include "app/ShortCut.h"
#include "platform/win32/WideTextWin32.h"

namespace quorvane {

namespace {
constexpr wchar_t WindowClass[] = L"QuorvaneHotKeys";
// Ids start at 1: action 0 has id 1 and uses registered[0]. The array and the check in Proc both
// rely on action values 0 to 2.
int IdOf(HotKeyAction action) { return static_cast<int>(action) + 1; }
}  // namespace

struct GlobalHotKeysWin32::Impl {
  HWND window = nullptr;
  Handler handler;
  bool registered[3] = {false, false, false};

  static LRESULT CALLBACK Proc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      // The Impl pointer arrives with the creation message and is stored for later ones. The
      // message still goes on to DefWindowProcW, whose result lets the creation continue.
      SetWindowLongPtrW(w, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    } else if (message == WM_HOTKEY) {
      auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrW(w, GWLP_USERDATA));
      const int id = static_cast<int>(wParam);
      if (self && self->handler && id >= 1 && id <= 3) self->handler(static_cast<HotKeyAction>(id - 1));
      return 0;
    }
    return DefWindowProcW(w, message, wParam, lParam);
  }
};

GlobalHotKeysWin32::GlobalHotKeysWin32() : impl_(std::make_unique<Impl>()) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Impl::Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = WindowClass;
  RegisterClassW(&wc);
  impl_->window = CreateWindowExW(0, WindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, impl_.get());
  if (!impl_->window)
    throw std::runtime_error("the hot keys cannot be received: " + WideTextWin32::SystemMessage(GetLastError()));
}

GlobalHotKeysWin32::~GlobalHotKeysWin32() {
  // Keys are released while the window they are registered to still exists.
  for (HotKeyAction action : AllHotKeyActions) Unregister(action);
  DestroyWindow(impl_->window);
}

void GlobalHotKeysWin32::SetHandler(Handler handler) { impl_->handler = std::move(handler); }

bool GlobalHotKeysWin32::Register(HotKeyAction action, const HotKey& key) {
  // The old key goes first, so a false result from here on leaves the action with no key at all.
  Unregister(action);
  if (!key.IsSet()) return false;
  // The options file's shortcut form carries the virtual key Windows registers.
  const uint32_t virtualKey = ShortCut::VirtualKey(ShortCut::FromHotKey(key));
  if (virtualKey == 0) return false;
  // Holding the keys down sends one message, not a stream of repeats.
  UINT modifiers = MOD_NOREPEAT;
  if (key.Modifiers & HotKey::Shift) modifiers |= MOD_SHIFT;
  if (key.Modifiers & HotKey::Control) modifiers |= MOD_CONTROL;
  if (key.Modifiers & HotKey::Alt) modifiers |= MOD_ALT;
  if (!RegisterHotKey(impl_->window, IdOf(action), modifiers, virtualKey)) return false;
  impl_->registered[IdOf(action) - 1] = true;
  return true;
}

bool GlobalHotKeysWin32::Unregister(HotKeyAction action) {
  bool& registered = impl_->registered[IdOf(action) - 1];
  if (!registered) return false;
  // Cleared before the system call, so the action counts as free even if that call fails.
  registered = false;
  return UnregisterHotKey(impl_->window, IdOf(action)) != 0;
}

}  // namespace quorvane
