#pragma once
// The pointer of a screen that reports it only now and then (a screen cast's cursor metadata):
// each frame carries the last position known. Before any is known the position lies far outside
// the picture, so that a player draws no arrow of its own while the compositor has drawn the
// pointer into the picture.
#include <cstdint>

#include "util/Point.h"

namespace quorvane {

class PointerTracker final {
 public:
  static constexpr int32_t Unknown = -32768;

  // A report of the source: `visible` false (a hidden pointer, a cursor-less update) keeps the
  // last position.
  void Report(bool visible, Point position);
  Point Position() const { return position_; }
  // True once any position was reported.
  bool Known() const { return known_; }

 private:
  bool known_ = false;
  Point position_{Unknown, Unknown};
};

}  // namespace quorvane
