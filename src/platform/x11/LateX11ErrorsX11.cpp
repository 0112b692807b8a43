#include "platform/x11/LateX11ErrorsX11.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace quorvane {

namespace {
int ReportAndGoOn(Display*, XErrorEvent* e) {
  std::fprintf(stderr, "quorvane-play: X error %d on request %d ignored\n", e->error_code, e->request_code);
  return 0;
}
}  // namespace

void IgnoreLateX11Errors() { XSetErrorHandler(ReportAndGoOn); }

}  // namespace quorvane
