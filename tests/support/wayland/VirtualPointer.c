/* The tests' pointer on a wlroots compositor, through the virtual pointer protocol. It stays for
 * as long as its input lasts, so that the seat keeps a pointer (a pointer made and gone at once
 * leaves clients no time to take it up), and reads lines
 *
 *   move X Y     the pointer to X,Y of the 1920x1080 output
 *   click X Y    there, and a click of the left button
 *   double X Y   there, and two clicks of the left button in quick succession
 *   press X Y    there, and the left button pressed (a drag goes on with move)
 *   release X Y  there, and the left button let go
 *
 * answering each with "done" once the compositor has taken it. */
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

static struct zwlr_virtual_pointer_manager_v1* manager;

static void OnGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  (void)data, (void)version;
  if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}

static void OnGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemove};

static uint32_t Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

static void Pause(struct wl_display* display, int ms) {
  wl_display_roundtrip(display);
  usleep((useconds_t)ms * 1000);
  wl_display_roundtrip(display);
}

int main(int argc, char** argv) {
  (void)argc;
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "%s: no Wayland display\n", argv[0]);
    return 1;
  }
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &RegistryListener, NULL);
  wl_display_roundtrip(display);
  if (!manager) {
    fprintf(stderr, "%s: the compositor has no virtual pointer\n", argv[0]);
    return 1;
  }
  struct zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, NULL);
  Pause(display, 300); /* the clients see the seat's new pointer */
  printf("ready\n");
  fflush(stdout);
  char line[128], what[16];
  unsigned x, y;
  while (fgets(line, sizeof line, stdin)) {
    if (sscanf(line, "%15s %u %u", what, &x, &y) != 3) continue;
    zwlr_virtual_pointer_v1_motion_absolute(pointer, Now(), x, y, 1920, 1080);
    zwlr_virtual_pointer_v1_frame(pointer);
    Pause(display, 100);
    const int clicks = strcmp(what, "click") == 0 ? 1 : strcmp(what, "double") == 0 ? 2 : 0;
    /* A double click's buttons carry times 10 ms apart, whenever they are sent: clients tell a
       double click by the events' times, which a busy machine must not stretch. Each pause is at
       least that long, so the times stay behind the clock. */
    const uint32_t first = Now();
    for (int i = 0; i < clicks; ++i) {
      const uint32_t pressed = clicks == 2 ? first + (uint32_t)(20 * i) : Now();
      zwlr_virtual_pointer_v1_button(pointer, pressed, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
      zwlr_virtual_pointer_v1_frame(pointer);
      Pause(display, clicks == 2 ? 10 : 50);
      zwlr_virtual_pointer_v1_button(pointer, clicks == 2 ? pressed + 10 : Now(), BTN_LEFT,
                                     WL_POINTER_BUTTON_STATE_RELEASED);
      zwlr_virtual_pointer_v1_frame(pointer);
      Pause(display, clicks == 2 ? 10 : 50);
    }
    if (strcmp(what, "press") == 0 || strcmp(what, "release") == 0) {
      zwlr_virtual_pointer_v1_button(
          pointer, Now(), BTN_LEFT,
          strcmp(what, "press") == 0 ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
      zwlr_virtual_pointer_v1_frame(pointer);
      Pause(display, 50);
    }
    printf("done\n");
    fflush(stdout);
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  zwlr_virtual_pointer_manager_v1_destroy(manager);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
