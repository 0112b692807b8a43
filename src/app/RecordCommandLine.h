#pragma once
// What quorvane-record was asked for on its command line. The same words on every platform; the
// screen backend can be chosen only where there is more than one.
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureArea.h"
#include "capture/Monitor.h"
#include "util/Rect.h"

namespace quorvane {

class RecordCommandLine final {
 public:
  // ListMonitors: --list-monitors, which needs no OUTPUT.
  enum class Mode { Record, Help, ListMonitors, Invalid };
  enum class Backend { Automatic, X11, Portal };

  // `args` without the program's name. `backendChoice`: --backend x11|portal is understood.
  static RecordCommandLine Parse(const std::vector<std::string>& args, bool backendChoice);
  // What --list-monitors prints: one line a monitor, as --monitor names and numbers them; the
  // whole `primary` screen as monitor 1 where the source lists none.
  static std::string MonitorList(const std::vector<Monitor>& monitors, const Rect& primary);

  Mode GetMode() const { return mode_; }
  const std::string& Error() const { return error_; }

  int FramesPerSecond() const { return fps_; }
  int BitsPerPixel() const { return depth_; }
  bool MarkClicks() const { return clicks_; }
  bool CaptureLayeredWindows() const { return layered_; }
  bool RecordSound() const { return sound_; }
  // --stats: how the recording went, told at its end (skipped ticks, the first and the longest tick).
  bool PrintStats() const { return stats_; }
  double Seconds() const { return seconds_; }            // 0: until stopped
  const std::string& StubPath() const { return stub_; }  // empty: the program searches for one
  Backend ScreenBackend() const { return backend_; }
  const std::string& Output() const { return output_; }
  // What to record: --area X,Y,W,H, --monitor NAME|N|all or --window ID (decimal or 0x hex); the
  // primary screen by default. Whether an area lies on the screen is known only there.
  const CaptureArea& Area() const { return area_; }
  // --select: the user draws the area (or picks a window) on an overlay before the recording.
  bool SelectArea() const { return select_; }

 private:
  Mode mode_ = Mode::Record;
  std::string error_;
  int fps_ = 6;
  int depth_ = 8;
  bool clicks_ = true;
  bool layered_ = true;
  bool sound_ = false;
  bool stats_ = false;
  double seconds_ = 0;
  std::string stub_;
  Backend backend_ = Backend::Automatic;
  std::string output_;
  CaptureArea area_;
  bool select_ = false;
};

}  // namespace quorvane
