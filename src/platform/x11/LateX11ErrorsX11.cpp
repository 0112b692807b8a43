#include "platform/x11/LateX11ErrorsX11.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>

namespace quorvane {

namespace {
int ReportAndGoOn(Display*, XErrorEvent* e) {
  std::fprintf(stderr, "quorvane-play: X error %d on request %d ignored\n", e->error_code, e->request_code);
  return 0;
}
}  // namespace

// Xlib is looked up at run time, as SDL loads it: the stub must start on a desktop without X11
// and then say that there is no display. The library stays loaded for SDL to find.
void IgnoreLateX11Errors() {
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
  if (!xlib) return;
  using SetHandler = XErrorHandler (*)(XErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"))) set(ReportAndGoOn);
}

}  // namespace quorvane
