#pragma once

namespace quorvane {

// Keeps an X protocol error from ending the player. SDL wakes its event wait by sending an event
// to the window over a second connection; when the player quits at that moment, the window can
// be gone before the server sees the wake-up, and Xlib's default handler would turn the
// harmless BadWindow into exit(1) as the connection closes. Does nothing off X11.
void IgnoreLateX11Errors();

}  // namespace quorvane
