#include "platform/x11/DisplayConnectionX11.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>

namespace quorvane {

namespace {

// Xlib's error handlers are process-wide, so the state of each connection lives here, keyed by
// its Display. Handlers run on the thread that made the failing request.
struct ConnectionState {
  bool lost = false;
  int trapDepth = 0;
  int firstTrappedError = 0;
};

std::mutex stateMutex;
std::map<Display*, ConnectionState> states;

int OnProtocolError(Display* display, XErrorEvent* error) {
  std::lock_guard<std::mutex> lock(stateMutex);
  auto it = states.find(display);
  if (it != states.end() && it->second.trapDepth > 0) {
    if (it->second.firstTrappedError == 0) it->second.firstTrappedError = error->error_code;
    return 0;
  }
  char text[256];
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "X error: %s (request %d.%d)\n", text, error->request_code, error->minor_code);
  return 0;
}

int OnIoError(Display*) { return 0; }  // quiet: the exit handler below marks the connection

void OnIoErrorExit(Display* display, void*) {
  std::lock_guard<std::mutex> lock(stateMutex);
  auto it = states.find(display);
  if (it != states.end()) it->second.lost = true;
  // Returning instead of exiting leaves the Display marked dead; its requests then fail at once.
}

void InstallHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    XSetErrorHandler(OnProtocolError);
    XSetIOErrorHandler(OnIoError);
  });
}

}  // namespace

DisplayConnectionX11::DisplayConnectionX11(const char* displayName) {
  InstallHandlers();
  name_ = displayName ? displayName : XDisplayName(nullptr);
  display_ = XOpenDisplay(displayName);
  if (!display_) throw std::runtime_error("cannot open X display \"" + name_ + "\"");
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    states[display_] = ConnectionState{};
  }
  XSetIOErrorExitHandler(display_, OnIoErrorExit, nullptr);
}

DisplayConnectionX11::~DisplayConnectionX11() {
  XCloseDisplay(display_);
  std::lock_guard<std::mutex> lock(stateMutex);
  states.erase(display_);
}

bool DisplayConnectionX11::Lost() const {
  std::lock_guard<std::mutex> lock(stateMutex);
  auto it = states.find(display_);
  return it == states.end() || it->second.lost;
}

void DisplayConnectionX11::ThrowIfLost() const {
  if (Lost()) throw std::runtime_error("lost the connection to X display \"" + name_ + "\"");
}

void DisplayConnectionX11::BeginTrap() {
  XSync(display_, False);  // earlier errors are not this trap's
  std::lock_guard<std::mutex> lock(stateMutex);
  auto& state = states[display_];
  if (state.trapDepth++ == 0) state.firstTrappedError = 0;
}

int DisplayConnectionX11::EndTrap() {
  XSync(display_, False);
  std::lock_guard<std::mutex> lock(stateMutex);
  auto& state = states[display_];
  if (state.trapDepth > 0) --state.trapDepth;
  return state.firstTrappedError;
}

}  // namespace quorvane
