// Grabs the recorded rectangle of the root window: the primary output's unless told otherwise.
//
// Pixels come through one staging image: a MIT-SHM segment the size of the recorded area,
// filled by XShmGetImage, or, where shared memory cannot be attached (a remote server), an image
// from plain XGetImage. The rows are then converted by PixelRowConverter, so every grab of the
// same content gives the same bytes whichever path fetched it.
//
// Row grabs or one snapshot per tick? Measured with bench/ScreenGrabX11Bench.cpp (one scan at
// 32 bits, Xvfb on 2 busy cores, ms per scan: ours + the X server's CPU):
//                                 1920x1080 still   1920x1080 all changed   1024x768 still
//   RowGrabs                      1.53 + 1.40       4.41 + 2.70             1.05 + 1.01
//   TickSnapshot, always fetched  0.26 + 0.43       3.06 + 1.38             0.12 + 0.17
//   TickSnapshot, as below        0.17 + 0.06       2.26 + 0.96             0.08 + 0.04
// A request costs far more in round trips and scheduling (64 of them per scan at 1080 rows)
// than the server spends copying the whole screen into shared memory once, so the snapshot
// wins even on a still screen, where only every 17th row is looked at. TickSnapshot is the
// default; RowGrabs stays for the benchmark.
//
// A still screen need not be copied at all: the DAMAGE extension tells us whether anything was
// drawn since the last snapshot, and an undamaged screen reuses it; after drawing, only the rows
// it touched are fetched again, as full-width bands straight into their place in the shared
// segment. Only the recorded area is fetched and watched, so a small area costs what a small
// screen costs. Damage is only a hint for some kinds of drawing (direct rendering, video overlays),
// so every 17th scan fetches the whole screen anyway, which bounds how long such a change can go
// unseen to one sampling cycle.
//
// An X root grab already holds every window, translucent ones included, so the option to capture
// layered windows is accepted and has no further effect here.
#include "platform/x11/ScreenGrabberX11.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "capture/FixedPalette.h"
#include "capture/PixelRowConverter.h"
#include "platform/x11/DisplayConnectionX11.h"
#include "util/RowStride.h"

namespace quorvane {

namespace {

const char* VisualClassName(int c) {
  switch (c) {
    case StaticGray: return "StaticGray";
    case GrayScale: return "GrayScale";
    case StaticColor: return "StaticColor";
    case PseudoColor: return "PseudoColor";
    case TrueColor: return "TrueColor";
    case DirectColor: return "DirectColor";
    default: return "unknown";
  }
}

}  // namespace

struct ScreenGrabberX11::Impl {
  explicit Impl(const char* displayName, GrabMode m) : connection(displayName), mode(m) {}
  ~Impl() {
    if (damage != 0 && !connection.Lost()) XDamageDestroy(Dpy(), damage);
    ReleaseStaging();
  }

  DisplayConnectionX11 connection;
  GrabMode mode;

  // Screen format, checked by Open.
  bool formatKnown = false;
  Visual* visual = nullptr;
  int depth = 0;
  SourcePixelFormat source;

  Rect primary;     // the primary output on the root window
  Rect rootBounds;  // the root window
  Rect recorded;    // what a scan's snapshot covers (root coordinates), possibly beyond the root
  Point pointer;    // the last position on our X screen

  // Staging image.
  bool shmAvailable = true;
  XImage* shmImage = nullptr;
  XShmSegmentInfo shmInfo{};
  int32_t capacityWidth = 0, capacityHeight = 0;
  size_t capacityBytes = 0;  // of the shared segment
  XImage* plainImage = nullptr;

  // Fetched pixels: `fetched` (root coordinates) at `data` with `stride` bytes a row.
  const uint8_t* data = nullptr;
  int32_t stride = 0;
  Rect fetched;

  bool inScan = false;
  bool snapshotTaken = false;
  bool pointerAsked = false;  // a round trip of this scan: the damage reported before it is in

  // Snapshot reuse on an undamaged screen.
  static constexpr int RefreshEvery = 17;  // scans between fetches whatever the damage says
  Damage damage = 0;
  int damageEventBase = 0;
  bool screenDamaged = true;                       // something was drawn since the kept snapshot was fetched
  bool snapshotKept = false;                       // `data` still holds the last scan's snapshot of `recorded`
  bool haveFixes = false;                          // damaged regions can be read back (XFixes 2)
  static constexpr size_t MaxBandsPerRefresh = 8;  // more become one band from first to last
  int scansSinceFetch = 0;

  std::unique_ptr<PixelRowConverter> converter;
  int32_t converterBits = 0;
  std::vector<uint8_t> scratchRow;

  Display* Dpy() const { return connection.Get(); }

  void CheckFormat() {
    Display* dpy = Dpy();
    const int screen = DefaultScreen(dpy);
    visual = DefaultVisual(dpy, screen);
    depth = DefaultDepth(dpy, screen);
    const int visualClass = visual->c_class;
    int bitsPerPixel = 0;
    int count = 0;
    if (XPixmapFormatValues* formats = XListPixmapFormats(dpy, &count)) {
      for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth) bitsPerPixel = formats[i].bits_per_pixel;
      XFree(formats);
    }
    connection.ThrowIfLost();
    const bool supported = visualClass == TrueColor && (depth == 16 || depth == 24 || depth == 32) &&
                           (bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32);
    if (!supported)
      throw std::runtime_error("cannot record X display \"" + connection.Name() + "\": its visual is " +
                               VisualClassName(visualClass) + " of depth " + std::to_string(depth) +
                               "; only TrueColor screens of depth 16, 24 or 32 are supported");
    source.BytesPerPixel = bitsPerPixel / 8;
    source.RedMask = static_cast<uint32_t>(visual->red_mask);
    source.GreenMask = static_cast<uint32_t>(visual->green_mask);
    source.BlueMask = static_cast<uint32_t>(visual->blue_mask);
    source.MostSignificantFirst = ImageByteOrder(dpy) == MSBFirst;
    converter.reset();
    converterBits = 0;
    formatKnown = true;
  }

  void QueryGeometry() {
    Display* dpy = Dpy();
    const Window root = connection.Root();
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(dpy, root, &attributes)) connection.ThrowIfLost();
    rootBounds = Rect{0, 0, attributes.width, attributes.height};
    primary = rootBounds;

    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(dpy, &eventBase, &errorBase)) return;
    const RROutput output = XRRGetOutputPrimary(dpy, root);
    if (output == 0) return;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(dpy, root);
    if (!resources) return;
    if (XRROutputInfo* info = XRRGetOutputInfo(dpy, resources, output)) {
      if (info->crtc != 0) {
        if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(dpy, resources, info->crtc)) {
          if (crtc->width > 0 && crtc->height > 0)
            primary = Rect{crtc->x, crtc->y, static_cast<int32_t>(crtc->width), static_cast<int32_t>(crtc->height)};
          XRRFreeCrtcInfo(crtc);
        }
      }
      XRRFreeOutputInfo(info);
    }
    XRRFreeScreenResources(resources);
  }

  void WatchDamage() {
    if (damage != 0) return;
    int errorBase = 0;
    if (!XDamageQueryExtension(Dpy(), &damageEventBase, &errorBase)) return;
    damage = XDamageCreate(Dpy(), connection.Root(), XDamageReportNonEmpty);
    screenDamaged = true;
    int fixesEvent = 0, fixesError = 0, major = 2, minor = 0;
    haveFixes = XFixesQueryExtension(Dpy(), &fixesEvent, &fixesError) && XFixesQueryVersion(Dpy(), &major, &minor) &&
                major >= 2;
  }

  // Brings the kept snapshot up to date in the rows that were drawn on, fetching full-width
  // bands straight into their place in the shared segment. False when that cannot be done;
  // the caller then fetches the whole screen.
  bool RefreshDamagedRows() {
    if (!haveFixes || !shmImage || !snapshotKept || fetched != recorded.Intersection(rootBounds)) return false;
    Display* dpy = Dpy();
    const XserverRegion parts = XFixesCreateRegion(dpy, nullptr, 0);
    XDamageSubtract(dpy, damage, None, parts);  // before the fetches, as in TakeSnapshot
    int count = 0;
    XRectangle* rects = XFixesFetchRegion(dpy, parts, &count);
    XFixesDestroyRegion(dpy, parts);
    connection.ThrowIfLost();
    if (!rects) return false;
    // Damaged rows of the snapshot, as sorted and merged intervals [first, last).
    std::vector<std::pair<int32_t, int32_t>> rows;
    for (int i = 0; i < count; ++i) {
      const Rect r = Rect{rects[i].x, rects[i].y, rects[i].width, rects[i].height}.Intersection(fetched);
      if (!r.IsEmpty()) rows.emplace_back(r.Top - fetched.Top, r.Top - fetched.Top + r.Height);
    }
    XFree(rects);
    std::sort(rows.begin(), rows.end());
    std::vector<std::pair<int32_t, int32_t>> merged;
    for (const auto& band : rows) {
      if (!merged.empty() && band.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, band.second);
      else
        merged.push_back(band);
    }
    if (merged.size() > MaxBandsPerRefresh) merged = {{merged.front().first, merged.back().second}};

    char* const base = shmInfo.shmaddr;
    const int32_t fullStride = stride;
    bool ok = true;
    for (const auto& [first, last] : merged) {
      shmImage->data = base + static_cast<size_t>(first) * fullStride;
      shmImage->width = fetched.Width;
      shmImage->height = last - first;
      shmImage->bytes_per_line = fullStride;
      if (!XShmGetImage(dpy, connection.Root(), shmImage, fetched.Left, fetched.Top + first, AllPlanes)) {
        ok = false;
        break;
      }
    }
    shmImage->data = base;
    shmImage->height = fetched.Height;
    connection.ThrowIfLost();
    return ok;
  }

  // Notes the damage reports that have arrived.
  void DrainDamage() {
    connection.DrainEvents([this](const XEvent& event) {
      if (event.type == damageEventBase + XDamageNotify) screenDamaged = true;
    });
  }

  // True when the kept snapshot may be out of date: damage was reported since it was fetched
  // (a round trip makes sure every report of drawing done so far has arrived), or it is due.
  // Damage already seen (by this scan's ServeStillScreen, on a screen being drawn on) settles it
  // without a second round trip.
  bool SnapshotStale() {
    if (!snapshotKept || damage == 0 || ++scansSinceFetch >= RefreshEvery || screenDamaged) return true;
    XSync(Dpy(), False);
    DrainDamage();
    return screenDamaged;
  }

  // The still screen's path: the kept snapshot is this scan's when no drawing was reported since
  // it was fetched and the periodic fetch is not due. The pointer query of the scan has made the
  // round trip that SnapshotStale makes, so a still screen costs that one request per tick.
  bool ServeStillScreen() {
    if (mode != GrabMode::TickSnapshot || !inScan || snapshotTaken || !snapshotKept || damage == 0) return false;
    if (scansSinceFetch + 1 >= RefreshEvery) return false;
    if (!pointerAsked) XSync(Dpy(), False);
    DrainDamage();
    if (screenDamaged) return false;
    ++scansSinceFetch;
    snapshotTaken = true;
    return true;
  }

  void TakeSnapshot() {
    if (!SnapshotStale()) return;
    const bool due = scansSinceFetch >= RefreshEvery;
    if (!due && RefreshDamagedRows()) {
      screenDamaged = false;
      return;
    }
    // Cleared before the fetch: drawing from here on is reported for the next scan.
    if (damage != 0) XDamageSubtract(Dpy(), damage, None, None);
    screenDamaged = false;
    scansSinceFetch = 0;
    snapshotKept = FetchClipped(recorded);
    if (!snapshotKept) data = nullptr;
  }

  void ReleaseStaging() {
    if (shmImage) {
      if (!connection.Lost()) {
        XShmDetach(Dpy(), &shmInfo);
        XSync(Dpy(), False);
      }
      shmImage->data = nullptr;
      XDestroyImage(shmImage);
      shmImage = nullptr;
      shmdt(shmInfo.shmaddr);
      shmInfo = XShmSegmentInfo{};
    }
    if (plainImage) {
      XDestroyImage(plainImage);
      plainImage = nullptr;
    }
    capacityWidth = capacityHeight = 0;
    capacityBytes = 0;
    snapshotKept = false;
    data = nullptr;
  }

  // A shared segment for grabs of up to width x height pixels; false when the server cannot
  // share memory with us, and grabs then go through XGetImage.
  bool MakeSharedImage(int32_t width, int32_t height) {
    Display* dpy = Dpy();
    if (!XShmQueryExtension(dpy)) return false;
    shmImage = XShmCreateImage(dpy, visual, depth, ZPixmap, nullptr, &shmInfo, width, height);
    if (!shmImage) return false;
    const size_t bytes = static_cast<size_t>(shmImage->bytes_per_line) * height;
    shmInfo.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmInfo.shmid < 0) {
      XDestroyImage(shmImage);
      shmImage = nullptr;
      return false;
    }
    shmInfo.shmaddr = static_cast<char*>(shmat(shmInfo.shmid, nullptr, 0));
    if (shmInfo.shmaddr == reinterpret_cast<char*>(-1)) {
      shmctl(shmInfo.shmid, IPC_RMID, nullptr);
      XDestroyImage(shmImage);
      shmImage = nullptr;
      return false;
    }
    shmImage->data = shmInfo.shmaddr;
    shmInfo.readOnly = False;
    connection.BeginTrap();
    XShmAttach(dpy, &shmInfo);
    const int error = connection.EndTrap();
    shmctl(shmInfo.shmid, IPC_RMID, nullptr);  // goes away once both sides have detached
    if (error != 0 || connection.Lost()) {
      shmImage->data = nullptr;
      XDestroyImage(shmImage);
      shmImage = nullptr;
      shmdt(shmInfo.shmaddr);
      shmInfo = XShmSegmentInfo{};
      connection.ThrowIfLost();
      return false;
    }
    capacityWidth = width;
    capacityHeight = height;
    capacityBytes = bytes;
    return true;
  }

  // A shared segment of exactly `size`: a recording's area keeps its size, and a segment sized
  // for a larger screen would only cost memory.
  void PrepareStaging(Size size) {
    if (shmImage && capacityWidth == size.Width && capacityHeight == size.Height) return;
    ReleaseStaging();
    if (shmAvailable) shmAvailable = MakeSharedImage(size.Width, size.Height);
  }

  // Bytes of a ZPixmap of `width` pixels a row in the shared image's layout.
  size_t SharedStride(int32_t width) const {
    return static_cast<size_t>(((width * shmImage->bits_per_pixel + shmImage->bitmap_pad - 1) / shmImage->bitmap_pad) *
                               (shmImage->bitmap_pad / 8));
  }

  // Fetches `area` (root coordinates, inside the root window) into the staging image.
  bool Fetch(const Rect& area) {
    Display* dpy = Dpy();
    data = nullptr;
    snapshotKept = false;
    // A grab larger than the recorded area (outside a scan) goes through XGetImage.
    if (shmImage && SharedStride(area.Width) * static_cast<size_t>(area.Height) <= capacityBytes) {
      shmImage->width = area.Width;
      shmImage->height = area.Height;
      shmImage->bytes_per_line = static_cast<int>(SharedStride(area.Width));
      if (!XShmGetImage(dpy, connection.Root(), shmImage, area.Left, area.Top, AllPlanes)) return false;
      data = reinterpret_cast<const uint8_t*>(shmImage->data);
      stride = shmImage->bytes_per_line;
    } else {
      if (plainImage) XDestroyImage(plainImage);
      plainImage = XGetImage(dpy, connection.Root(), area.Left, area.Top, area.Width, area.Height, AllPlanes, ZPixmap);
      if (!plainImage) return false;
      if (plainImage->bits_per_pixel != source.BytesPerPixel * 8) return false;
      data = reinterpret_cast<const uint8_t*>(plainImage->data);
      stride = plainImage->bytes_per_line;
    }
    fetched = area;
    return true;
  }

  // Fetches `area`; after a failure the root may have shrunk, so it is measured again once.
  bool FetchClipped(const Rect& wanted) {
    Rect area = wanted.Intersection(rootBounds);
    if (area.IsEmpty()) return false;
    if (Fetch(area)) return true;
    connection.ThrowIfLost();
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(Dpy(), connection.Root(), &attributes))
      rootBounds = Rect{0, 0, attributes.width, attributes.height};
    connection.ThrowIfLost();
    area = wanted.Intersection(rootBounds);
    if (area.IsEmpty()) return false;
    if (Fetch(area)) return true;
    connection.ThrowIfLost();
    return false;
  }

  PixelRowConverter& ConverterFor(int32_t bits) {
    if (!converter || converterBits != bits) {
      converter = std::make_unique<PixelRowConverter>(source, bits);
      converterBits = bits;
    }
    return *converter;
  }

  // Converts `wanted` (root coordinates) from the fetched pixels; pixels that were not fetched
  // (outside the root window, or a failed grab) read as zero.
  void Convert(const Rect& wanted, int32_t bits, uint8_t* out) {
    PixelRowConverter& rows = ConverterFor(bits);
    const int32_t outStride = RowStride(wanted.Width * bits);
    const int32_t bpp = source.BytesPerPixel;
    const bool haveData = data != nullptr;
    const bool fullWidth = haveData && wanted.Left >= fetched.Left && wanted.Right() <= fetched.Right();
    for (int32_t r = 0; r < wanted.Height; ++r) {
      const int32_t y = wanted.Top + r;
      const bool rowFetched = haveData && y >= fetched.Top && y < fetched.Bottom();
      const uint8_t* in;
      if (rowFetched && fullWidth) {
        in = data + static_cast<size_t>(y - fetched.Top) * stride +
             static_cast<size_t>(wanted.Left - fetched.Left) * bpp;
      } else {
        scratchRow.assign(static_cast<size_t>(wanted.Width) * bpp, 0);
        if (rowFetched) {
          const Rect part = Rect{wanted.Left, y, wanted.Width, 1}.Intersection(fetched);
          if (!part.IsEmpty())
            std::memcpy(scratchRow.data() + static_cast<size_t>(part.Left - wanted.Left) * bpp,
                        data + static_cast<size_t>(y - fetched.Top) * stride +
                            static_cast<size_t>(part.Left - fetched.Left) * bpp,
                        static_cast<size_t>(part.Width) * bpp);
        }
        in = scratchRow.data();
      }
      rows.ConvertRow(in, wanted.Width, out + static_cast<size_t>(r) * outStride);
    }
  }
};

ScreenGrabberX11::ScreenGrabberX11(const char* displayName, GrabMode mode)
    : impl_(std::make_unique<Impl>(displayName, mode)) {}

ScreenGrabberX11::~ScreenGrabberX11() = default;

Rect ScreenGrabberX11::Open() {
  impl_->connection.ThrowIfLost();
  impl_->CheckFormat();
  impl_->QueryGeometry();
  impl_->connection.ThrowIfLost();
  impl_->recorded = impl_->primary;
  // A recording's area follows at once (SetRecordedArea), which sizes the segment to it.
  if (!impl_->shmImage) impl_->PrepareStaging(impl_->recorded.Extent());
  impl_->snapshotKept = false;
  if (impl_->mode == GrabMode::TickSnapshot) impl_->WatchDamage();
  return impl_->primary;
}

std::vector<Monitor> ScreenGrabberX11::Monitors() {
  Impl& d = *impl_;
  Display* dpy = d.Dpy();
  std::vector<Monitor> monitors;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  // RandR 1.5 lists monitors, those made with `xrandr --setmonitor` included.
  if (!XRRQueryExtension(dpy, &eventBase, &errorBase) || !XRRQueryVersion(dpy, &major, &minor) ||
      (major == 1 && minor < 5)) {
    d.connection.ThrowIfLost();
    return monitors;
  }
  int count = 0;
  XRRMonitorInfo* list = XRRGetMonitors(dpy, d.connection.Root(), True, &count);
  d.connection.ThrowIfLost();
  if (!list) return monitors;
  for (int i = 0; i < count; ++i) {
    Monitor m;
    m.Index = i + 1;
    if (char* name = list[i].name != 0 ? XGetAtomName(dpy, list[i].name) : nullptr) {
      m.Name = name;
      XFree(name);
    }
    if (m.Name.empty()) m.Name = "monitor-" + std::to_string(m.Index);
    m.Bounds = Rect{list[i].x, list[i].y, list[i].width, list[i].height};
    m.Primary = list[i].primary != 0;
    monitors.push_back(std::move(m));
  }
  XRRFreeMonitors(list);
  d.connection.ThrowIfLost();
  return monitors;
}

std::optional<Rect> ScreenGrabberX11::WindowFrame(uint64_t window) {
  Impl& d = *impl_;
  Display* dpy = d.Dpy();
  const Window root = d.connection.Root();
  d.connection.ThrowIfLost();
  if (window == 0 || window > 0xFFFFFFFFu) return std::nullopt;
  // A window that has gone answers BadWindow, which is trapped rather than reported.
  d.connection.BeginTrap();
  Window frame = static_cast<Window>(window);
  bool found = frame == root;
  // Up to the child of the root: the window manager's frame around a managed window.
  for (int depth = 0; !found && depth < 64; ++depth) {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int childCount = 0;
    if (!XQueryTree(dpy, frame, &rootReturn, &parent, &children, &childCount)) break;
    if (children) XFree(children);
    if (rootReturn != root) break;  // on another X screen
    if (parent == root)
      found = true;
    else
      frame = parent;
  }
  XWindowAttributes attributes{};
  const bool measured = found && XGetWindowAttributes(dpy, frame, &attributes);
  const int error = d.connection.EndTrap();
  d.connection.ThrowIfLost();
  if (!measured || error != 0) return std::nullopt;
  if (frame == root) return d.rootBounds;
  const int border = attributes.border_width;
  return Rect{attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border};
}

void ScreenGrabberX11::SetRecordedArea(const Rect& area) {
  Impl& d = *impl_;
  if (area.IsEmpty()) return;
  if (area != d.recorded) {
    d.recorded = area;
    d.snapshotKept = false;  // it shows another place
  }
  d.PrepareStaging(area.Extent());
}

void ScreenGrabberX11::QueryPalette(int32_t bitsPerPixel, uint8_t* colourTable) {
  FixedPalette::ForDepth(bitsPerPixel).FillColourTable(colourTable);
}

void ScreenGrabberX11::GrabRect(const Rect& area, int32_t bitsPerPixel, uint8_t* bits, bool /*captureLayeredWindows*/) {
  Impl& d = *impl_;
  if (!bits || area.IsEmpty()) return;
  if (!d.formatKnown) Open();
  d.connection.ThrowIfLost();
  // Desktop coordinates are the root window's.
  if (d.mode == GrabMode::TickSnapshot && d.inScan) {
    if (!d.snapshotTaken) {
      d.snapshotTaken = true;
      d.TakeSnapshot();
    }
  } else if (!d.FetchClipped(area)) {
    d.data = nullptr;
  }
  d.Convert(area, bitsPerPixel, bits);
}

Point ScreenGrabberX11::PointerPosition() {
  Impl& d = *impl_;
  Window rootReturn, child;
  int rootX = 0, rootY = 0, winX, winY;
  unsigned int mask;
  const Bool sameScreen =
      XQueryPointer(d.Dpy(), d.connection.Root(), &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask);
  d.connection.ThrowIfLost();
  // On another X screen the pointer keeps its last position.
  if (sameScreen) d.pointer = Point{rootX, rootY};
  if (d.inScan) d.pointerAsked = true;
  return d.pointer;
}

void ScreenGrabberX11::BeginScan() {
  impl_->inScan = true;
  impl_->snapshotTaken = false;
  impl_->pointerAsked = false;
}

void ScreenGrabberX11::EndScan() {
  impl_->inScan = false;
  impl_->snapshotTaken = false;
  impl_->pointerAsked = false;
}

bool ScreenGrabberX11::MarkChangedRows(uint8_t* /*marks*/, const Rect& /*area*/) { return impl_->ServeStillScreen(); }

bool ScreenGrabberX11::UsesSharedMemory() const { return impl_->shmImage != nullptr; }

}  // namespace quorvane
