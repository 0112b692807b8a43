#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureArea.h"
#include "capture/Monitor.h"
#include "capture/ScreenCapture.h"
#include "util/Point.h"
#include "util/Rect.h"

namespace quorvane {

// Choosing what to record on a frozen picture of the desktop: drag to draw an area, drag its
// handles, edges or inside to adjust or move it, arrows to nudge it, a single click to take the
// window under the pointer, Enter or a double click to confirm, Esc to cancel. Every position is in
// desktop coordinates; the overlays (Qt, Win32) only paint what this says and pass events on.
class AreaSelection {
 public:
  enum class State { Selecting, Confirmed, Cancelled };
  enum class Key { Left, Right, Up, Down, Enter, Escape };
  // What a press at a point grabs: a corner, an edge, the inside (to move) or nothing (a new area).
  enum class Handle { None, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left, Inside };

  // A window that a click can pick; listed top-most first.
  struct CandidateWindow {
    uint64_t Id = 0;
    Rect Frame;  // desktop coordinates
  };

  // The smallest area a recording takes: a smaller one drawn here would be refused at its start.
  static constexpr int32_t MinimumSizePx = ScreenCapture::MinimumAreaPx;
  static constexpr int32_t HandleSizePx = 8;       // the painted squares
  static constexpr int32_t HandleReachPx = 6;      // how far from a corner or edge a press still grabs it
  static constexpr int32_t ClickSlackPx = 3;       // a press that moves less than this is a click
  static constexpr int32_t NudgeStepPx = 1;        // an arrow key
  static constexpr int32_t LargeNudgeStepPx = 10;  // an arrow key with Shift

  AreaSelection(const Rect& desktop, std::vector<Monitor> monitors, std::vector<CandidateWindow> windows);

  // Starts with an area already drawn (the last one chosen); ignored when it lies off the desktop.
  void Preselect(const Rect& area);

  void PointerPressed(Point at);
  void PointerMoved(Point at);
  void PointerReleased(Point at);
  void DoubleClicked(Point at);
  void KeyPressed(Key key, bool shift);

  State GetState() const { return state_; }
  // The area drawn or the window picked, clamped to the desktop; nothing before the first choice.
  const std::optional<Rect>& Selection() const { return selection_; }
  // The window picked by a click; 0 once the area is drawn, adjusted or nudged by hand.
  uint64_t PickedWindow() const { return pickedWindow_; }
  // The window a click would pick now: highlighted while nothing is chosen yet.
  std::optional<Rect> HoveredWindowFrame() const;
  bool IsDragging() const { return drag_ != Drag::None && dragMoved_; }
  // The selection's size while a drag draws or adjusts it ("640 × 480"); empty otherwise.
  std::string SizeText() const;
  // The eight squares painted on the selection's corners and edge middles; empty without one.
  std::vector<Rect> HandleRects() const;
  // What a press at `at` would grab: for the pointer's shape.
  Handle HandleAt(Point at) const;
  // The choice: a followed window when one was picked, else the area. Meaningful once confirmed.
  CaptureArea Result() const;

 private:
  enum class Drag { None, Draw, Adjust, Move };

  const CandidateWindow* WindowAt(Point at) const;
  void PickAt(Point at);
  void ApplyDrag(Point at);

  Rect desktop_;
  std::vector<Monitor> monitors_;
  std::vector<CandidateWindow> windows_;
  State state_ = State::Selecting;
  std::optional<Rect> selection_;
  uint64_t pickedWindow_ = 0;
  Point pointer_;
  Drag drag_ = Drag::None;
  Handle grabbed_ = Handle::None;
  Point pressedAt_;
  Rect atPress_;
  bool dragMoved_ = false;
};

}  // namespace quorvane
