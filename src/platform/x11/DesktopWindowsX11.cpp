#include "platform/x11/DesktopWindowsX11.h"

#include <X11/Xlib.h>

#include "platform/x11/DisplayConnectionX11.h"

namespace quorvane {

std::vector<AreaSelection::CandidateWindow> DesktopWindowsX11::List(const char* displayName) {
  DisplayConnectionX11 connection(displayName);
  Display* display = connection.Get();
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<AreaSelection::CandidateWindow> windows;
  if (!XQueryTree(display, connection.Root(), &root, &parent, &children, &count)) return windows;
  struct ChildList {
    Window* list;
    ~ChildList() {
      if (list) XFree(list);
    }
  } owned{children};
  // A window may go between the listing and the questions: its BadWindow is trapped, its
  // attributes come back unknown, and it is passed over. One trap for all, as each question is a
  // round trip of its own already.
  connection.BeginTrap();
  // The tree lists the root's children bottom-most first.
  for (unsigned int i = count; i-- > 0;) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
    // Menus and tooltips (override-redirect) and input-only windows are nothing to record.
    if (attributes.map_state != IsViewable || attributes.override_redirect || attributes.c_class == InputOnly) continue;
    const int border = attributes.border_width;
    windows.push_back({uint64_t(children[i]), Rect{attributes.x, attributes.y, attributes.width + 2 * border,
                                                   attributes.height + 2 * border}});
  }
  connection.EndTrap();
  connection.ThrowIfLost();
  return windows;
}

}  // namespace quorvane
