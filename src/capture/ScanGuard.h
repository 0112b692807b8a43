#pragma once
#include "capture/ScreenSource.h"

namespace quorvane {

// Brackets one scan with the source, also when a grab throws.
class ScanGuard {
 public:
  explicit ScanGuard(ScreenSource& screen) : screen_(screen) { screen_.BeginScan(); }
  ~ScanGuard() { screen_.EndScan(); }
  ScanGuard(const ScanGuard&) = delete;
  ScanGuard& operator=(const ScanGuard&) = delete;

 private:
  ScreenSource& screen_;
};

}  // namespace quorvane
