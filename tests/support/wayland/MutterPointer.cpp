// The tests' pointer on mutter, through its remote desktop interface (org.gnome.Mutter.RemoteDesktop
// on the session bus). mutter ends a remote desktop session when the connection that made it goes,
// so this stays for as long as its input lasts and reads lines
//
//   move DX DY   the pointer by DX,DY (relative moves: absolute ones need a screen cast stream;
//                mutter holds the pointer inside the screen, so a large move reaches an edge)
//   key KEYSYM   a key (an X keysym in hex, e.g. ff0d for Return) pressed and let go
//
// answering each with "done" once mutter has taken it, and "ready" once the session runs.
#include <systemd/sd-bus.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* Service = "org.gnome.Mutter.RemoteDesktop";

int Fail(const char* what, int r, const sd_bus_error* error) {
  std::fprintf(stderr, "quorvane_mutter_pointer: %s: %s\n", what,
               error && error->message ? error->message : std::strerror(-r));
  return 1;
}

}  // namespace

int main() {
  sd_bus* bus = nullptr;
  int r = sd_bus_open_user(&bus);
  if (r < 0) return Fail("no session bus", r, nullptr);
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  r = sd_bus_call_method(bus, Service, "/org/gnome/Mutter/RemoteDesktop", Service, "CreateSession", &error, &reply, "");
  if (r < 0) return Fail("CreateSession", r, &error);
  const char* path = nullptr;
  r = sd_bus_message_read(reply, "o", &path);
  if (r < 0) return Fail("CreateSession's answer", r, nullptr);
  const std::string session = path;
  sd_bus_message_unref(reply);
  const std::string sessionInterface = std::string(Service) + ".Session";
  r = sd_bus_call_method(bus, Service, session.c_str(), sessionInterface.c_str(), "Start", &error, nullptr, "");
  if (r < 0) return Fail("Start", r, &error);
  std::printf("ready\n");
  std::fflush(stdout);

  char line[256];
  while (std::fgets(line, sizeof line, stdin)) {
    double dx = 0, dy = 0;
    unsigned keysym = 0;
    if (std::sscanf(line, "move %lf %lf", &dx, &dy) == 2) {
      r = sd_bus_call_method(bus, Service, session.c_str(), sessionInterface.c_str(), "NotifyPointerMotionRelative",
                             &error, nullptr, "dd", dx, dy);
      if (r < 0) return Fail("NotifyPointerMotionRelative", r, &error);
    } else if (std::sscanf(line, "key %x", &keysym) == 1) {
      for (const int pressed : {1, 0}) {
        r = sd_bus_call_method(bus, Service, session.c_str(), sessionInterface.c_str(), "NotifyKeyboardKeysym", &error,
                               nullptr, "ub", keysym, pressed);
        if (r < 0) return Fail("NotifyKeyboardKeysym", r, &error);
      }
    } else {
      std::fprintf(stderr, "quorvane_mutter_pointer: not understood: %s", line);
      continue;
    }
    std::printf("done\n");
    std::fflush(stdout);
  }
  sd_bus_call_method(bus, Service, session.c_str(), sessionInterface.c_str(), "Stop", &error, nullptr, "");
  sd_bus_error_free(&error);
  sd_bus_unref(bus);
  return 0;
}
