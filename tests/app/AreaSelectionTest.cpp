/*
 * Checks the choice of a capture area by feeding AreaSelection plain pointer and key events, with
 * no window or toolkit involved. The table test writes its input as lists of Step values, which
 * Play turns into calls in order, and compares the final state, rectangle and picked window. The
 * other tests look at the result, the size text, the handles, the highlighted window and the
 * preselected area. The expected numbers follow from the shared desktop, which spans X from -1280
 * to 1919 and Y from 0 to 1079.
 */
#include "app/AreaSelection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using State = AreaSelection::State;
using Key = AreaSelection::Key;

// Two monitors as Windows places them: the second to the left of the primary, at negative X, and
// shorter, so that the desktop's bottom-left corner lies off every monitor.
const Rect kDesktop{-1280, 0, 3200, 1080};
// The second monitor ends at row 1023 while the desktop runs to row 1079, so a point such as
// (-600, 1050) is on the desktop but on neither monitor. The click that falls back to the whole
// desktop depends on that gap.
const std::vector<Monitor> kMonitors = {
    {1, "DP-1", Rect{0, 0, 1920, 1080}, true},
    {2, "DP-2", Rect{-1280, 0, 1280, 1024}, false},
};
// Top-most first: a small window over a large one, a tiny one over the large one, and one that
// hangs off the desktop's left edge.
const std::vector<AreaSelection::CandidateWindow> kWindows = {
    {0x11, Rect{100, 100, 400, 300}},
    {0x33, Rect{600, 400, 10, 10}},
    {0x22, Rect{50, 50, 800, 600}},
    {0x44, Rect{-1400, 500, 400, 300}},
};

// One scripted input. At is read for pointer steps and ignored for KeyPress; Pressed and Shift are
// read for KeyPress alone, so their defaults do not matter to a pointer step.
struct Step {
  enum Kind { Press, Move, Release, Click, DoubleClick, KeyPress } What;
  Point At;
  Key Pressed = Key::Enter;
  bool Shift = false;
};
Step Press(int32_t x, int32_t y) { return {Step::Press, {x, y}}; }
Step Move(int32_t x, int32_t y) { return {Step::Move, {x, y}}; }
Step Release(int32_t x, int32_t y) { return {Step::Release, {x, y}}; }
Step Click(int32_t x, int32_t y) { return {Step::Click, {x, y}}; }
Step Double(int32_t x, int32_t y) { return {Step::DoubleClick, {x, y}}; }
Step Type(Key key, bool shift = false) { return {Step::KeyPress, {}, key, shift}; }

// Feeds the steps to the selection in order and checks nothing itself. A script may therefore run
// on after a confirm or a cancel, which is how the table shows that later events change nothing.
void Play(AreaSelection& selection, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    switch (step.What) {
      case Step::Press: selection.PointerPressed(step.At); break;
      case Step::Move: selection.PointerMoved(step.At); break;
      case Step::Release: selection.PointerReleased(step.At); break;
      case Step::Click:
        selection.PointerPressed(step.At);
        selection.PointerReleased(step.At);
        break;
      case Step::DoubleClick:
        // As both toolkits report one: a click, then a second press reported as a double click.
        selection.PointerPressed(step.At);
        selection.PointerReleased(step.At);
        selection.DoubleClicked(step.At);
        // The release that ends the second press arrives when the selection may already be
        // confirmed. It is sent so that the double click rows also show that it disturbs neither
        // state nor rectangle.
        selection.PointerReleased(step.At);
        break;
      case Step::KeyPress: selection.KeyPressed(step.Pressed, step.Shift); break;
    }
  }
}

// Rectangles are compared as text so that a failure prints numbers: Rect{1000, 500, 640, 480}
// reads "1000,500 640x480". An absent rectangle reads "nothing", which no real one can produce, so
// equal texts mean equal values.
std::string Describe(const std::optional<Rect>& r) {
  if (!r) return "nothing";
  return std::to_string(r->Left) + "," + std::to_string(r->Top) + " " + std::to_string(r->Width) + "x" +
         std::to_string(r->Height);
}

TEST(AreaSelectionTest, EventsGiveTheChoice) {
  struct Case {
    const char* name;
    std::optional<Rect> preselected;
    std::vector<Step> steps;
    State state;
    std::optional<Rect> selection;
    // The identifier expected from PickedWindow(); 0 stands for no window, which is why an area
    // that was picked from a window and then resized or nudged expects 0.
    uint64_t window;
  };
  const Rect drawn{1000, 500, 200, 100};
  // Resizing adds the pointer's travel to the edge: a press at (1202, 598) released at (1302, 648)
  // turns 200x100 into 300x150. Limits then cut in: a left edge at 1000 dragged by 501 stops at
  // 1200 - 16 = 1184, and a 16 px minimum that does not fit right of 1915 turns back to 1920 - 16
  // = 1904. Two nudges right and ten pixels left give 1000 + 2 - 10 = 992.
  const Case cases[] = {
      // Drawing.
      {"a drag draws from press to release",
       {},
       {Press(1000, 500), Move(1200, 600), Release(1640, 980)},
       State::Selecting,
       Rect{1000, 500, 640, 480},
       0},
      {"a drag up and left draws the same",
       {},
       {Press(1640, 980), Release(1000, 500)},
       State::Selecting,
       Rect{1000, 500, 640, 480},
       0},
      {"a drag spans both monitors",
       {},
       {Press(-300, 100), Release(300, 400)},
       State::Selecting,
       Rect{-300, 100, 600, 300},
       0},
      {"a drag past the desktop stops at its edge",
       {},
       {Press(1800, 1000), Release(2500, 1500)},
       State::Selecting,
       Rect{1800, 1000, 120, 80},
       0},
      {"too small a drag grows to 16x16 towards the pointer",
       {},
       {Press(1000, 500), Release(1005, 504)},
       State::Selecting,
       Rect{1000, 500, 16, 16},
       0},
      {"too small a drag up and left grows up and left",
       {},
       {Press(1000, 500), Release(995, 496)},
       State::Selecting,
       Rect{984, 484, 16, 16},
       0},
      {"the minimum turns back at the desktop's corner",
       {},
       {Press(1915, 1078), Release(1919, 1081)},
       State::Selecting,
       Rect{1904, 1064, 16, 16},
       0},
      {"a press beside the area draws a new one",
       drawn,
       {Press(300, 300), Release(400, 400)},
       State::Selecting,
       Rect{300, 300, 100, 100},
       0},
      // Picking by a click.
      {"a click picks the top-most window under it",
       {},
       {Click(150, 150)},
       State::Selecting,
       Rect{100, 100, 400, 300},
       0x11},
      {"a small wobble is still a click",
       {},
       {Press(150, 150), Move(152, 151), Release(152, 151)},
       State::Selecting,
       Rect{100, 100, 400, 300},
       0x11},
      {"a window under 16x16 gives way to the one below",
       {},
       {Click(605, 405)},
       State::Selecting,
       Rect{50, 50, 800, 600},
       0x22},
      {"a window off the desktop's edge is cut to it",
       {},
       {Click(-1250, 600)},
       State::Selecting,
       Rect{-1280, 500, 280, 300},
       0x44},
      {"a click beside every window picks the monitor",
       {},
       {Click(1500, 900)},
       State::Selecting,
       Rect{0, 0, 1920, 1080},
       0},
      {"a click off every monitor picks the desktop", {}, {Click(-600, 1050)}, State::Selecting, kDesktop, 0},
      {"a click on a drawn area keeps it", drawn, {Click(1100, 550)}, State::Selecting, drawn, 0},
      {"a click replaces a drawn area by a window",
       drawn,
       {Click(150, 150)},
       State::Selecting,
       Rect{100, 100, 400, 300},
       0x11},
      // Adjusting.
      {"dragging the inside moves the area",
       drawn,
       {Press(1100, 550), Release(1150, 520)},
       State::Selecting,
       Rect{1050, 470, 200, 100},
       0},
      {"a move stops at the desktop's edge",
       drawn,
       {Press(1100, 550), Release(3100, 550)},
       State::Selecting,
       Rect{1720, 500, 200, 100},
       0},
      {"dragging a corner resizes",
       drawn,
       {Press(1202, 598), Release(1302, 648)},
       State::Selecting,
       Rect{1000, 500, 300, 150},
       0},
      {"dragging an edge moves that edge only",
       drawn,
       {Press(999, 550), Release(899, 700)},
       State::Selecting,
       Rect{900, 500, 300, 100},
       0},
      {"an edge stops 16 px before the opposite one",
       drawn,
       {Press(999, 550), Release(1500, 550)},
       State::Selecting,
       Rect{1184, 500, 16, 100},
       0},
      {"a corner stops at the desktop's corner",
       Rect{-1200, 100, 200, 100},
       {Press(-1200, 100), Release(-2000, -100)},
       State::Selecting,
       Rect{-1280, 0, 280, 200},
       0},
      {"resizing a picked window makes it an area",
       {},
       {Click(150, 150), Press(500, 250), Release(520, 250)},
       State::Selecting,
       Rect{100, 100, 420, 300},
       0},
      // Keys.
      {"arrows nudge by 1, with Shift by 10",
       drawn,
       {Type(Key::Right), Type(Key::Right), Type(Key::Down, true), Type(Key::Left, true), Type(Key::Up)},
       State::Selecting,
       Rect{992, 509, 200, 100},
       0},
      {"a nudge stops at the desktop's edge",
       Rect{1715, 2, 200, 100},
       {Type(Key::Right, true), Type(Key::Up, true)},
       State::Selecting,
       Rect{1720, 0, 200, 100},
       0},
      {"nudging a picked window makes it an area",
       {},
       {Click(150, 150), Type(Key::Right)},
       State::Selecting,
       Rect{101, 100, 400, 300},
       0},
      {"arrows do nothing before a choice", {}, {Type(Key::Right)}, State::Selecting, std::nullopt, 0},
      // Confirming and cancelling.
      {"Enter confirms", drawn, {Type(Key::Enter)}, State::Confirmed, drawn, 0},
      {"Enter with nothing chosen waits", {}, {Type(Key::Enter)}, State::Selecting, std::nullopt, 0},
      {"a double click confirms the window under it",
       {},
       {Double(150, 150)},
       State::Confirmed,
       Rect{100, 100, 400, 300},
       0x11},
      {"a double click inside a drawn area confirms it", drawn, {Double(1100, 550)}, State::Confirmed, drawn, 0},
      {"Esc cancels", drawn, {Type(Key::Escape)}, State::Cancelled, drawn, 0},
      {"Esc cancels during a drag",
       {},
       {Press(10, 10), Move(300, 300), Type(Key::Escape), Release(400, 400)},
       State::Cancelled,
       Rect{10, 10, 290, 290},
       0},
      {"nothing changes once confirmed",
       drawn,
       {Type(Key::Enter), Click(150, 150), Type(Key::Escape)},
       State::Confirmed,
       drawn,
       0},
  };
  for (const Case& c : cases) {
    AreaSelection selection(kDesktop, kMonitors, kWindows);
    if (c.preselected) selection.Preselect(*c.preselected);
    Play(selection, c.steps);
    EXPECT_EQ(selection.GetState(), c.state) << c.name;
    EXPECT_EQ(Describe(selection.Selection()), Describe(c.selection)) << c.name;
    EXPECT_EQ(selection.PickedWindow(), c.window) << c.name;
  }
}

// The picked window comes back as a window with its identifier, while a drawn rectangle comes back
// as desktop coordinates. Both scripts end confirmed before Result() is read.
TEST(AreaSelectionTest, ResultIsAnAreaOrTheFollowedWindow) {
  AreaSelection selection(kDesktop, kMonitors, kWindows);
  Play(selection, {Double(150, 150)});
  EXPECT_EQ(selection.Result().What, CaptureArea::Kind::Window);
  EXPECT_EQ(selection.Result().Window, 0x11u);

  AreaSelection drawn(kDesktop, kMonitors, kWindows);
  Play(drawn, {Press(1000, 500), Release(1640, 980), Type(Key::Enter)});
  EXPECT_EQ(drawn.Result().What, CaptureArea::Kind::Area);
  EXPECT_EQ(drawn.Result().Area, (Rect{1000, 500, 640, 480}));
}

TEST(AreaSelectionTest, SizeShowsOnlyWhileDragging) {
  AreaSelection selection(kDesktop, kMonitors, kWindows);
  selection.PointerPressed({1000, 500});
  EXPECT_EQ(selection.SizeText(), "");  // a press alone may still be a click
  selection.PointerMoved({1640, 980});
  EXPECT_EQ(selection.SizeText(), "640 \u00d7 480");
  selection.PointerReleased({1640, 980});
  EXPECT_EQ(selection.SizeText(), "");
}

TEST(AreaSelectionTest, HandlesSitOnCornersAndEdgeMiddles) {
  AreaSelection selection(kDesktop, kMonitors, kWindows);
  EXPECT_TRUE(selection.HandleRects().empty());
  selection.Preselect(Rect{1000, 500, 200, 100});
  const std::vector<Rect> handles = selection.HandleRects();
  ASSERT_EQ(handles.size(), 8u);
  // A handle is an 8x8 square centred on its point: the corner (1000, 500) gives 1000 - 4 = 996
  // and 500 - 4 = 496. The list starts with the top-left handle and ends with the bottom-right
  // one.
  EXPECT_EQ(handles.front(), (Rect{996, 496, 8, 8}));
  EXPECT_EQ(handles.back(), (Rect{1196, 596, 8, 8}));
  using H = AreaSelection::Handle;
  // The zone that takes a press is wider than the drawn square: (994, 606) counts as the
  // bottom-left handle although its square covers 996 to 1003 and 596 to 603. An edge also wins
  // over the inside, as (1001, 550) lies within the area yet gives Left.
  const std::pair<Point, H> probes[] = {
      {{1000, 500}, H::TopLeft},     {{1100, 497}, H::Top},    {{1205, 495}, H::TopRight},  {{1203, 550}, H::Right},
      {{1200, 600}, H::BottomRight}, {{1100, 604}, H::Bottom}, {{994, 606}, H::BottomLeft}, {{1001, 550}, H::Left},
      {{1100, 550}, H::Inside},      {{1100, 620}, H::None},   {{980, 550}, H::None},
  };
  for (const auto& [at, handle] : probes) EXPECT_EQ(selection.HandleAt(at), handle) << at.X << "," << at.Y;
}

TEST(AreaSelectionTest, HighlightsTheWindowAClickWouldPick) {
  AreaSelection selection(kDesktop, kMonitors, kWindows);
  selection.PointerMoved({150, 150});
  EXPECT_EQ(selection.HoveredWindowFrame(), (Rect{100, 100, 400, 300}));
  // No listed window lies under this point, so a click would take the whole monitor; the highlight
  // is for windows alone and clears.
  selection.PointerMoved({1500, 900});
  EXPECT_EQ(selection.HoveredWindowFrame(), std::nullopt);
  selection.Preselect(Rect{100, 100, 100, 100});
  selection.PointerMoved({150, 150});  // inside the chosen area: a press would move it
  EXPECT_EQ(selection.HoveredWindowFrame(), std::nullopt);
}

TEST(AreaSelectionTest, PreselectIgnoresAnAreaOffTheDesktop) {
  AreaSelection selection(kDesktop, kMonitors, kWindows);
  // Shares no pixel with the desktop, whose right edge is 1920 and bottom edge 1080, so the call
  // leaves the selection unset instead of cutting it to an empty rectangle.
  selection.Preselect(Rect{5000, 5000, 100, 100});
  EXPECT_EQ(selection.Selection(), std::nullopt);
  selection.Preselect(Rect{1900, 1000, 100, 100});  // partly on: cut to the desktop
  // The right edge 2000 is cut to 1920 and the bottom edge 1100 to 1080, leaving 20 by 80.
  EXPECT_EQ(selection.Selection(), (Rect{1900, 1000, 20, 80}));
}

}  // namespace
}  // namespace quorvane
