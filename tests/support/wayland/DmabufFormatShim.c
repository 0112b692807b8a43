/* LD_PRELOAD shim for xdg-desktop-portal-wlr 0.7.0 in the headless tests.
 *
 * That portal waits for a dmabuf format from wlr_screencopy before it starts a stream. A
 * compositor without a GPU (sway on the headless backend with the pixman renderer) only offers
 * shared memory, so every start fails with "unable to receive a valid format from
 * wlr_screencopy". This shim wraps the listener of each zwlr_screencopy_frame_v1 and, right after
 * the shared-memory `buffer` event, delivers one `linux_dmabuf` event of the same size; the
 * portal then finds no device to allocate such a buffer and falls back to shared memory, which
 * is all the tests need. Nothing else is touched. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <string.h>

struct wl_proxy;
const char* wl_proxy_get_class(struct wl_proxy* proxy);

/* The events of zwlr_screencopy_frame_v1 version 3, in protocol order. */
struct FrameListener {
  void (*buffer)(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height, uint32_t stride);
  void (*flags)(void* data, struct wl_proxy* frame, uint32_t flags);
  void (*ready)(void* data, struct wl_proxy* frame, uint32_t sec_hi, uint32_t sec_lo, uint32_t nsec);
  void (*failed)(void* data, struct wl_proxy* frame);
  void (*damage)(void* data, struct wl_proxy* frame, uint32_t x, uint32_t y, uint32_t w, uint32_t h);
  void (*linux_dmabuf)(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height);
  void (*buffer_done)(void* data, struct wl_proxy* frame);
};

/* The portal keeps very few frames alive at once; their real listeners by frame. */
enum { Slots = 64 };
static struct {
  struct wl_proxy* frame;
  const struct FrameListener* listener;
} slots[Slots];

static const struct FrameListener* RealListener(struct wl_proxy* frame) {
  for (int i = 0; i < Slots; ++i)
    if (slots[i].frame == frame) return slots[i].listener;
  return 0;
}

#define DRM_FORMAT_XRGB8888 0x34325258u

static void OnBuffer(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height,
                     uint32_t stride) {
  const struct FrameListener* real = RealListener(frame);
  if (!real) return;
  real->buffer(data, frame, format, width, height, stride);
  if (real->linux_dmabuf) real->linux_dmabuf(data, frame, DRM_FORMAT_XRGB8888, width, height);
}
#define FORWARD(name, params, args)                         \
  static void On_##name params {                            \
    const struct FrameListener* real = RealListener(frame); \
    if (real && real->name) real->name args;                \
  }
FORWARD(flags, (void* data, struct wl_proxy* frame, uint32_t f), (data, frame, f))
FORWARD(ready, (void* data, struct wl_proxy* frame, uint32_t a, uint32_t b, uint32_t c), (data, frame, a, b, c))
FORWARD(failed, (void* data, struct wl_proxy* frame), (data, frame))
FORWARD(damage, (void* data, struct wl_proxy* frame, uint32_t x, uint32_t y, uint32_t w, uint32_t h),
        (data, frame, x, y, w, h))
FORWARD(linux_dmabuf, (void* data, struct wl_proxy* frame, uint32_t f, uint32_t w, uint32_t h), (data, frame, f, w, h))
FORWARD(buffer_done, (void* data, struct wl_proxy* frame), (data, frame))

static const struct FrameListener wrapper = {OnBuffer,  On_flags,        On_ready,      On_failed,
                                             On_damage, On_linux_dmabuf, On_buffer_done};

int wl_proxy_add_listener(struct wl_proxy* proxy, void (**implementation)(void), void* data) {
  static int (*real)(struct wl_proxy*, void (**)(void), void*);
  if (!real) real = (int (*)(struct wl_proxy*, void (**)(void), void*))dlsym(RTLD_NEXT, "wl_proxy_add_listener");
  if (strcmp(wl_proxy_get_class(proxy), "zwlr_screencopy_frame_v1") == 0) {
    static int next;
    int slot = -1;
    for (int i = 0; i < Slots && slot < 0; ++i)
      if (slots[i].frame == proxy) slot = i;
    if (slot < 0) slot = next++ % Slots; /* frames live one capture each: the oldest goes */
    slots[slot].frame = proxy;
    slots[slot].listener = (const struct FrameListener*)implementation;
    return real(proxy, (void (**)(void)) & wrapper, data);
  }
  return real(proxy, implementation, data);
}
