// One scan of the change scanner against a real X server, with each grab mode of the X11 screen
// source: RowGrabs (one request per sampled row and per band) and TickSnapshot (one fetch of the
// whole screen per tick). Run it under a private server of the size to measure, e.g.
//   QUORVANE_XVFB_SCREEN=1920x1080x24 tests/support/run-with-xvfb.sh build/bin/x11_bench
// Besides our own time it reports the X server's CPU time per scan (server_ms), read from /proc
// for the Xvfb that run-with-xvfb.sh started beside us (or the pid in QUORVANE_XSERVER_PID).
// ScanArea compares the whole screen with a 640x480 area of it, in TickSnapshot mode: on a
// 3840x2160 screen the area should cost about what a whole 640x480 screen costs. Run it with
// --benchmark_filter=ScanArea under QUORVANE_XVFB_SCREEN=3840x2160x24 and 640x480x24.
// Measured (Xvfb, a shared machine; ms per scan, wall time, our CPU in brackets):
//                                   still            all changed
//   3840x2160, whole screen         0.91 (0.67)      27.2 (24.1)
//   3840x2160, a 640x480 area       0.09 (0.05)      1.24 (0.98)
//   640x480, whole screen           0.09 (0.05)      1.09 (0.86)
// (The server's CPU in the changing case includes repainting the whole root between scans.)
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "capture/ScreenCapture.h"
#include "platform/x11/ScreenGrabberX11.h"

namespace {

using quorvane::ScreenCapture;
using quorvane::ScreenGrabberX11;

// The X server's pid: given, or the Xvfb among our parent's children.
pid_t ServerPid() {
  if (const char* given = std::getenv("QUORVANE_XSERVER_PID")) return static_cast<pid_t>(std::atoi(given));
  const pid_t parent = getppid();
  std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
  pid_t pid;
  while (children >> pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (std::getline(comm, name) && name == "Xvfb") return pid;
  }
  return 0;
}

// CPU milliseconds (user + system) of a process so far.
double CpuMs(pid_t pid) {
  if (pid == 0) return 0;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string skip;
  for (int i = 3; i < 14; ++i) fields >> skip;  // fields 3..13
  double user = 0, system = 0;
  fields >> user >> system;
  return (user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A picture with detail everywhere, so that no sampled row is all zero.
void PaintRoot(Display* dpy, Pixmap& a, Pixmap& b) {
  const Window root = DefaultRootWindow(dpy);
  const int w = DisplayWidth(dpy, 0), h = DisplayHeight(dpy, 0), depth = DefaultDepth(dpy, 0);
  for (Pixmap* p : {&a, &b}) {
    *p = XCreatePixmap(dpy, root, w, h, depth);
    GC gc = XCreateGC(dpy, *p, 0, nullptr);
    for (int y = 0; y < h; y += 8)
      for (int x = 0; x < w; x += 64) {
        XSetForeground(dpy, gc, static_cast<unsigned long>((x * 7 + y * 13 + (p == &b ? 0x404040 : 0)) & 0xFFFFFF));
        XFillRectangle(dpy, *p, gc, x, y, 64, 8);
      }
    XFreeGC(dpy, gc);
  }
  XSetWindowBackgroundPixmap(dpy, root, a);
  XClearWindow(dpy, root);
  XSync(dpy, False);
}

void Scan(benchmark::State& state, ScreenGrabberX11::GrabMode mode, bool changing, const quorvane::CaptureArea& what) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    state.SkipWithError("no X display");
    return;
  }
  Pixmap a, b;
  PaintRoot(dpy, a, b);
  ScreenGrabberX11 grabber(nullptr, mode);
  ScreenCapture capture(grabber);
  capture.Prepare(32, true, what);
  std::vector<uint8_t> packet;
  packet.reserve(capture.MaxPacketSize());
  capture.Scan(packet);  // the first scan takes the whole screen in
  const pid_t server = ServerPid();
  const double serverBefore = CpuMs(server);
  bool flip = false;
  size_t bytes = 0;
  for (auto _ : state) {
    if (changing) {
      state.PauseTiming();
      flip = !flip;
      XSetWindowBackgroundPixmap(dpy, DefaultRootWindow(dpy), flip ? b : a);
      XClearWindow(dpy, DefaultRootWindow(dpy));
      XSync(dpy, False);
      state.ResumeTiming();
    }
    packet.clear();
    capture.Scan(packet);
    bytes += packet.size();
    benchmark::DoNotOptimize(packet.data());
  }
  state.counters["server_ms"] =
      benchmark::Counter((CpuMs(server) - serverBefore) / static_cast<double>(state.iterations()));
  state.counters["packet_bytes"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
  XFreePixmap(dpy, a);
  XFreePixmap(dpy, b);
  XCloseDisplay(dpy);
}

// state.range(0): 0 RowGrabs, 1 TickSnapshot; state.range(1): 0 still screen, 1 all changes.
void ScanScreen(benchmark::State& state) {
  Scan(state, state.range(0) == 0 ? ScreenGrabberX11::GrabMode::RowGrabs : ScreenGrabberX11::GrabMode::TickSnapshot,
       state.range(1) == 1, quorvane::CaptureArea{});
}

// state.range(0): 0 the whole screen, 1 a 640x480 area near its middle; state.range(1) as above.
void ScanArea(benchmark::State& state) {
  quorvane::CaptureArea what;
  if (state.range(0) == 1) {
    Display* dpy = XOpenDisplay(nullptr);
    const int w = dpy ? DisplayWidth(dpy, 0) : 0, h = dpy ? DisplayHeight(dpy, 0) : 0;
    if (dpy) XCloseDisplay(dpy);
    if (w < 640 || h < 480) {
      state.SkipWithError("the screen is smaller than the area");
      return;
    }
    what = quorvane::CaptureArea{quorvane::CaptureArea::Kind::Area, "",
                                 quorvane::Rect{(w - 640) / 2 + 1, (h - 480) / 2, 640, 480}, 0};
  }
  Scan(state, ScreenGrabberX11::GrabMode::TickSnapshot, state.range(1) == 1, what);
}

// Both scans at the four settings of two switches, the second one whether the screen changes.
void ScanCases(benchmark::internal::Benchmark* b, const char* firstSwitch) {
  b->ArgNames({firstSwitch, "changing"})
      ->ArgsProduct({{0, 1}, {0, 1}})
      ->Unit(benchmark::kMillisecond)
      ->MeasureProcessCPUTime()
      ->UseRealTime();
}

BENCHMARK(ScanArea)->Apply([](benchmark::internal::Benchmark* b) { ScanCases(b, "area"); });
BENCHMARK(ScanScreen)->Apply([](benchmark::internal::Benchmark* b) { ScanCases(b, "snapshot"); });

}  // namespace

// An X server resets when its last client leaves and refuses connections meanwhile; holding one
// connection for the whole run keeps it up between the benchmarks.
int main(int argc, char** argv) {
  Display* keeper = XOpenDisplay(nullptr);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (keeper) XCloseDisplay(keeper);
  return 0;
}
