/* The tests' picture on a Wayland compositor: a fullscreen window of colour 0x204060 with a
 * 100x100 square of colour 0xE0C020 whose top-left corner is at x = 200 + 150 * K, y = 400.
 * It reads one K a line from its input, draws that picture in a new buffer, tells the compositor
 * that only the square's old and new places changed, and answers "drawn K" once the compositor
 * has the frame. "drawn 0" comes once the first picture is shown. A line "fill RRGGBB" draws the
 * whole window in that colour instead (answered "drawn fill"). A line "active?" draws nothing and
 * answers "active 1" while the window has the focus, else "active 0" (another window, a dialog
 * say, took it).
 *
 *   quorvane_moving_square */
#define _GNU_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "xdg-shell-client-protocol.h"

enum { Side = 100, Top = 400 };
static const uint32_t Background = 0x204060, Square = 0xE0C020;

static struct wl_compositor* compositor;
static struct wl_shm* shm;
static struct xdg_wm_base* shell;
static int32_t width, height;
static int configured, active;

static int32_t SquareLeft(int k) { return 200 + 150 * k; }

static void OnGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  (void)data, (void)version;
  if (strcmp(interface, wl_compositor_interface.name) == 0)
    compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
  else if (strcmp(interface, wl_shm_interface.name) == 0)
    shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
  else if (strcmp(interface, xdg_wm_base_interface.name) == 0)
    shell = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
}
static void OnGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data, (void)registry, (void)name;
}
static const struct wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemove};

static void OnPing(void* data, struct xdg_wm_base* base, uint32_t serial) {
  (void)data;
  xdg_wm_base_pong(base, serial);
}
static const struct xdg_wm_base_listener ShellListener = {OnPing};

static void OnSurfaceConfigure(void* data, struct xdg_surface* surface, uint32_t serial) {
  (void)data;
  xdg_surface_ack_configure(surface, serial);
  configured = 1;
}
static const struct xdg_surface_listener SurfaceListener = {OnSurfaceConfigure};

static void OnToplevelConfigure(void* data, struct xdg_toplevel* toplevel, int32_t w, int32_t h,
                                struct wl_array* states) {
  (void)data, (void)toplevel;
  if (w > 0 && h > 0) width = w, height = h;
  active = 0;
  const uint32_t* state;
  wl_array_for_each(state, states) if (*state == XDG_TOPLEVEL_STATE_ACTIVATED) active = 1;
}
static void OnToplevelClose(void* data, struct xdg_toplevel* toplevel) { (void)data, (void)toplevel; }
static const struct xdg_toplevel_listener ToplevelListener = {.configure = OnToplevelConfigure,
                                                              .close = OnToplevelClose};

static void OnFrameDone(void* data, struct wl_callback* callback, uint32_t time) {
  (void)time;
  *(int*)data = 1;
  wl_callback_destroy(callback);
}
static const struct wl_callback_listener FrameListener = {OnFrameDone};

/* The compositor is done with a buffer: it goes (each picture has a buffer of its own). */
static void OnBufferRelease(void* data, struct wl_buffer* buffer) {
  (void)data;
  wl_buffer_destroy(buffer);
}
static const struct wl_buffer_listener BufferListener = {OnBufferRelease};

/* A new buffer holding picture K, or the colour `fill` when K is negative. */
static struct wl_buffer* Draw(int k, uint32_t fill) {
  const int32_t stride = width * 4;
  const size_t size = (size_t)stride * (size_t)height;
  const int fd = memfd_create("quorvane-square", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, (off_t)size) != 0) return NULL;
  uint32_t* pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return NULL;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const int inside = x >= SquareLeft(k) && x < SquareLeft(k) + Side && y >= Top && y < Top + Side;
      pixels[(size_t)y * (size_t)width + (size_t)x] = k < 0 ? fill : inside ? Square : Background;
    }
  munmap(pixels, size);
  struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, (int32_t)size);
  struct wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_buffer_add_listener(buffer, &BufferListener, NULL);
  return buffer;
}

int main(void) {
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) return 1;
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &RegistryListener, NULL);
  wl_display_roundtrip(display);
  if (!compositor || !shm || !shell) return 1;
  xdg_wm_base_add_listener(shell, &ShellListener, NULL);
  struct wl_surface* surface = wl_compositor_create_surface(compositor);
  struct xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(shell, surface);
  xdg_surface_add_listener(xdgSurface, &SurfaceListener, NULL);
  struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
  xdg_toplevel_add_listener(toplevel, &ToplevelListener, NULL);
  xdg_toplevel_set_app_id(toplevel, "quorvane-moving-square");
  xdg_toplevel_set_fullscreen(toplevel, NULL);
  wl_surface_commit(surface);
  while (!configured)
    if (wl_display_dispatch(display) < 0) return 1;
  /* sway leaves the size to us until the window shows: the size of the tests' output. */
  if (width == 0) width = 1920, height = 1080;

  int previous = -1, k = 0;
  uint32_t fill = 0;
  char line[32];
  for (;;) {
    struct wl_buffer* buffer = Draw(k, fill);
    if (!buffer) return 1;
    wl_surface_attach(surface, buffer, 0, 0);
    if (previous < 0 || k < 0) {
      wl_surface_damage_buffer(surface, 0, 0, width, height);
    } else {
      wl_surface_damage_buffer(surface, SquareLeft(previous), Top, Side, Side);
      wl_surface_damage_buffer(surface, SquareLeft(k), Top, Side, Side);
    }
    int done = 0;
    wl_callback_add_listener(wl_surface_frame(surface), &FrameListener, &done);
    wl_surface_commit(surface);
    while (!done)
      if (wl_display_dispatch(display) < 0) return 1;
    if (k < 0)
      printf("drawn fill\n");
    else
      printf("drawn %d\n", k);
    fflush(stdout);
    previous = k;
    int ended = 0;
    while (!(ended = !fgets(line, sizeof line, stdin)) && strncmp(line, "active?", 7) == 0) {
      if (wl_display_roundtrip(display) < 0) return 1;
      printf("active %d\n", active);
      fflush(stdout);
    }
    if (ended) break;
    if (strncmp(line, "fill ", 5) == 0) {
      k = -1;
      fill = (uint32_t)strtoul(line + 5, NULL, 16);
    } else {
      k = atoi(line);
    }
  }
  wl_display_disconnect(display);
  return 0;
}
