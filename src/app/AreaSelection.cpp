/*
 * Keeps one selection and a small state machine that pointer and key events drive until it is
 * confirmed or cancelled; after that the event handlers do nothing. A press decides through
 * HandleAt what the drag will do, moves past the click slack go to ApplyDrag, and a release
 * without such a move may become a pick through PickAt. Selection and picked window id change
 * together: picking a window sets both, and drawing, adjusting, moving or nudging resets the id to
 * 0, which Result reads to tell a window from an area. The routes that set the selection keep it
 * inside the desktop and no smaller than the minimum, capped at the desktop's size, and the clamps
 * rely on this.
 */
#include "app/AreaSelection.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace quorvane {
namespace {

// The four edge tests let ApplyDrag treat a corner as two edges: TopLeft passes both the left and
// the top test, so one drag shifts both, while Inside and None pass none.
bool HasLeftEdge(AreaSelection::Handle h) {
  using H = AreaSelection::Handle;
  return h == H::TopLeft || h == H::Left || h == H::BottomLeft;
}
bool HasRightEdge(AreaSelection::Handle h) {
  using H = AreaSelection::Handle;
  return h == H::TopRight || h == H::Right || h == H::BottomRight;
}
bool HasTopEdge(AreaSelection::Handle h) {
  using H = AreaSelection::Handle;
  return h == H::TopLeft || h == H::Top || h == H::TopRight;
}
bool HasBottomEdge(AreaSelection::Handle h) {
  using H = AreaSelection::Handle;
  return h == H::BottomLeft || h == H::Bottom || h == H::BottomRight;
}

// Right and bottom are exclusive, so a point on the border shared by two adjoining monitors
// belongs to just one of them.
bool Covers(const Rect& r, Point at) {
  return at.X >= r.Left && at.X < r.Right() && at.Y >= r.Top && at.Y < r.Bottom();
}

// One side of a drawn area: from the anchor to the pointer, at least `minimum` long, growing
// towards the pointer and turned back where the desktop ends.
std::pair<int32_t, int32_t> DrawnSpan(int32_t anchor, int32_t pointer, int32_t minimum, int32_t low, int32_t high) {
  int32_t first = std::min(anchor, pointer), last = std::max(anchor, pointer);
  // With a minimum of 16, anchor 100 and pointer 95 give 84 to 100. A pointer level with the
  // anchor grows the span to the right or downwards.
  if (last - first < minimum) {
    if (pointer >= anchor) {
      first = anchor;
      last = anchor + minimum;
    } else {
      last = anchor;
      first = anchor - minimum;
    }
  }
  // Shifts the whole span instead of cutting it, so the minimum survives at the border: with low
  // 0, a span of -11 to 5 becomes 0 to 16.
  if (first < low) {
    last += low - first;
    first = low;
  }
  if (last > high) {
    first -= last - high;
    last = high;
  }
  // The last max matters only when the minimum exceeds the room between low and high, which
  // ApplyDrag rules out by capping the minimum at the desktop's size.
  return {std::max(first, low), last};
}

}  // namespace

AreaSelection::AreaSelection(const Rect& desktop, std::vector<Monitor> monitors, std::vector<CandidateWindow> windows)
    : desktop_(desktop), monitors_(std::move(monitors)), windows_(std::move(windows)) {}

void AreaSelection::Preselect(const Rect& area) {
  const Rect inside = area.Intersection(desktop_);
  // The cap lets a desktop smaller than the minimum still be selected whole. A rejected area
  // leaves the earlier selection and picked window as they were.
  if (inside.Width < std::min(MinimumSizePx, desktop_.Width) ||
      inside.Height < std::min(MinimumSizePx, desktop_.Height))
    return;
  selection_ = inside;
  pickedWindow_ = 0;
}

void AreaSelection::PointerPressed(Point at) {
  if (state_ != State::Selecting) return;
  pointer_ = at;
  pressedAt_ = at;
  dragMoved_ = false;
  grabbed_ = HandleAt(at);
  if (grabbed_ == Handle::None) {
    drag_ = Drag::Draw;
  } else {
    drag_ = grabbed_ == Handle::Inside ? Drag::Move : Drag::Adjust;
    // A handle other than None implies a selection, so there is a value to copy. ApplyDrag works
    // from this copy and the total offset, so clamped moves do not add up to a drift.
    atPress_ = *selection_;
  }
}

void AreaSelection::PointerMoved(Point at) {
  if (state_ != State::Selecting) return;
  pointer_ = at;
  if (drag_ == Drag::None) return;
  // Both axes must stay under the slack to remain a click: an offset of (2, 2) is ignored, (3, 0)
  // starts the drag. Once started, coming back to the press point does not make it a click again.
  if (!dragMoved_ && std::abs(at.X - pressedAt_.X) < ClickSlackPx && std::abs(at.Y - pressedAt_.Y) < ClickSlackPx)
    return;
  dragMoved_ = true;
  ApplyDrag(at);
}

void AreaSelection::PointerReleased(Point at) {
  if (state_ != State::Selecting || drag_ == Drag::None) return;
  // Applies the release position first, so a drag whose last move event never arrived still ends
  // where the button was let go.
  PointerMoved(at);
  // A click picks what lies under it, unless it falls on an area drawn by hand (the first half of
  // a double click that confirms it).
  if (!dragMoved_ && (drag_ == Drag::Draw || pickedWindow_ != 0)) PickAt(at);
  drag_ = Drag::None;
  dragMoved_ = false;
}

void AreaSelection::DoubleClicked(Point at) {
  if (state_ != State::Selecting) return;
  // The second press of the double click may have begun a drag; it is dropped here so that the
  // selection is confirmed as it stands.
  drag_ = Drag::None;
  dragMoved_ = false;
  if (!selection_) PickAt(at);
  state_ = State::Confirmed;
}

void AreaSelection::KeyPressed(Key key, bool shift) {
  if (state_ != State::Selecting) return;
  if (key == Key::Escape) {
    state_ = State::Cancelled;
    drag_ = Drag::None;
    return;
  }
  // Escape is handled above so that it also works in the middle of a drag or with nothing
  // selected; the other keys need a selection at rest.
  if (drag_ != Drag::None || !selection_) return;
  if (key == Key::Enter) {
    state_ = State::Confirmed;
    return;
  }
  const int32_t step = shift ? LargeNudgeStepPx : NudgeStepPx;
  Rect moved = *selection_;
  if (key == Key::Left) moved.Left -= step;
  if (key == Key::Right) moved.Left += step;
  if (key == Key::Up) moved.Top -= step;
  if (key == Key::Down) moved.Top += step;
  // Stops the frame at the desktop's edge with its size unchanged: on a desktop from 0 to 1920, a
  // frame 640 wide at 1275 nudged right by 10 ends at 1280.
  moved.Left = std::clamp(moved.Left, desktop_.Left, desktop_.Right() - moved.Width);
  moved.Top = std::clamp(moved.Top, desktop_.Top, desktop_.Bottom() - moved.Height);
  selection_ = moved;
  pickedWindow_ = 0;  // a nudged frame no longer follows its window
}

std::optional<Rect> AreaSelection::HoveredWindowFrame() const {
  if (state_ != State::Selecting || drag_ != Drag::None || HandleAt(pointer_) != Handle::None) return std::nullopt;
  const CandidateWindow* window = WindowAt(pointer_);
  if (!window) return std::nullopt;
  // Clipped just as PickAt clips it, so the highlight matches the selection a click would make.
  return window->Frame.Intersection(desktop_);
}

std::string AreaSelection::SizeText() const {
  if (!IsDragging() || !selection_) return {};
  return std::to_string(selection_->Width) + " \u00d7 " + std::to_string(selection_->Height);
}

std::vector<Rect> AreaSelection::HandleRects() const {
  if (!selection_) return {};
  const Rect& r = *selection_;
  const int32_t half = HandleSizePx / 2;
  // Each square is centred on its line: left 100 and width 200 give 96, 196 and 296.
  const int32_t xs[3] = {r.Left - half, r.Left + r.Width / 2 - half, r.Right() - half};
  const int32_t ys[3] = {r.Top - half, r.Top + r.Height / 2 - half, r.Bottom() - half};
  std::vector<Rect> squares;
  for (int32_t row = 0; row < 3; ++row) {
    for (int32_t column = 0; column < 3; ++column) {
      if (row == 1 && column == 1) continue;
      squares.push_back(Rect{xs[column], ys[row], HandleSizePx, HandleSizePx});
    }
  }
  return squares;
}

AreaSelection::Handle AreaSelection::HandleAt(Point at) const {
  if (!selection_) return Handle::None;
  const Rect& r = *selection_;
  const bool nearLeft = std::abs(at.X - r.Left) <= HandleReachPx;
  const bool nearRight = std::abs(at.X - r.Right()) <= HandleReachPx;
  const bool nearTop = std::abs(at.Y - r.Top) <= HandleReachPx;
  const bool nearBottom = std::abs(at.Y - r.Bottom()) <= HandleReachPx;
  const bool withinColumns = at.X >= r.Left - HandleReachPx && at.X <= r.Right() + HandleReachPx;
  const bool withinRows = at.Y >= r.Top - HandleReachPx && at.Y <= r.Bottom() + HandleReachPx;
  // Corners come before edges, since a point near a corner is also near two edges. With left 100
  // and top 50, (104, 55) grabs TopLeft and (104, 70) grabs Left. In a very narrow selection where
  // both sides are in reach, left and top win.
  if (nearLeft && nearTop) return Handle::TopLeft;
  if (nearRight && nearTop) return Handle::TopRight;
  if (nearLeft && nearBottom) return Handle::BottomLeft;
  if (nearRight && nearBottom) return Handle::BottomRight;
  // The row check keeps the edge from being grabbed along its extension far above or below the
  // selection.
  if (nearLeft && withinRows) return Handle::Left;
  if (nearRight && withinRows) return Handle::Right;
  if (nearTop && withinColumns) return Handle::Top;
  if (nearBottom && withinColumns) return Handle::Bottom;
  return Covers(r, at) ? Handle::Inside : Handle::None;
}

CaptureArea AreaSelection::Result() const {
  CaptureArea area;
  if (pickedWindow_ != 0) {
    area.What = CaptureArea::Kind::Window;
    area.Window = pickedWindow_;
  } else {
    area.What = CaptureArea::Kind::Area;
  }
  // Filled for a picked window too, with its frame clipped to the desktop; BarController keeps it
  // as the last area.
  if (selection_) area.Area = *selection_;
  return area;
}

const AreaSelection::CandidateWindow* AreaSelection::WindowAt(Point at) const {
  // The list runs from the top-most window down, so the first match is the one the user sees at
  // that point.
  for (const CandidateWindow& window : windows_) {
    if (!Covers(window.Frame, at)) continue;
    const Rect visible = window.Frame.Intersection(desktop_);
    // Too small a window is passed over for the one below it: its recording would be too small.
    if (visible.Width < MinimumSizePx || visible.Height < MinimumSizePx) continue;
    return &window;
  }
  return nullptr;
}

void AreaSelection::PickAt(Point at) {
  if (const CandidateWindow* window = WindowAt(at)) {
    selection_ = window->Frame.Intersection(desktop_);
    pickedWindow_ = window->Id;
    return;
  }
  // No window there (a screen cast's picture lists none): the monitor under the pointer.
  pickedWindow_ = 0;
  for (const Monitor& monitor : monitors_) {
    if (Covers(monitor.Bounds, at)) {
      Preselect(monitor.Bounds);
      return;
    }
  }
  // Reached where no monitor covers the point, such as a gap beside monitors of unequal size.
  Preselect(desktop_);
}

void AreaSelection::ApplyDrag(Point at) {
  const int32_t minimumWidth = std::min(MinimumSizePx, desktop_.Width);
  const int32_t minimumHeight = std::min(MinimumSizePx, desktop_.Height);
  pickedWindow_ = 0;  // a frame drawn or changed by hand is an area
  if (drag_ == Drag::Draw) {
    // Clamping up to Right() and Bottom(), which are exclusive edges, lets a drawn area include
    // the desktop's last column and row.
    const Point anchor{std::clamp(pressedAt_.X, desktop_.Left, desktop_.Right()),
                       std::clamp(pressedAt_.Y, desktop_.Top, desktop_.Bottom())};
    const Point pointer{std::clamp(at.X, desktop_.Left, desktop_.Right()),
                        std::clamp(at.Y, desktop_.Top, desktop_.Bottom())};
    const auto [left, right] = DrawnSpan(anchor.X, pointer.X, minimumWidth, desktop_.Left, desktop_.Right());
    const auto [top, bottom] = DrawnSpan(anchor.Y, pointer.Y, minimumHeight, desktop_.Top, desktop_.Bottom());
    selection_ = Rect::FromEdges(left, top, right, bottom);
    return;
  }
  const int32_t dx = at.X - pressedAt_.X, dy = at.Y - pressedAt_.Y;
  Rect moved = atPress_;
  if (drag_ == Drag::Move) {
    moved.Left = std::clamp(atPress_.Left + dx, desktop_.Left, desktop_.Right() - atPress_.Width);
    moved.Top = std::clamp(atPress_.Top + dy, desktop_.Top, desktop_.Bottom() - atPress_.Height);
    selection_ = moved;
    return;
  }
  // An edge follows the pointer up to the desktop's edge, and stops short of the opposite edge
  // by the minimum size rather than turning the area over.
  int32_t left = atPress_.Left, top = atPress_.Top, right = atPress_.Right(), bottom = atPress_.Bottom();
  // The bounds stay in order because the selection was at least the minimum size at the press.
  // With a minimum of 16, dragging the left edge of 100 to 300 by 250 stops it at 284.
  if (HasLeftEdge(grabbed_)) left = std::clamp(left + dx, desktop_.Left, right - minimumWidth);
  if (HasRightEdge(grabbed_)) right = std::clamp(right + dx, left + minimumWidth, desktop_.Right());
  if (HasTopEdge(grabbed_)) top = std::clamp(top + dy, desktop_.Top, bottom - minimumHeight);
  if (HasBottomEdge(grabbed_)) bottom = std::clamp(bottom + dy, top + minimumHeight, desktop_.Bottom());
  selection_ = Rect::FromEdges(left, top, right, bottom);
}

}  // namespace quorvane
