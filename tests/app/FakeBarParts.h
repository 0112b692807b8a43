#pragma once
// What a bar under test works with: a fake screen and clock, a hotkey service that records, a
// player stub in a temp folder where the options file and the recordings land too.
#include <cstdint>
#include <vector>

#include "app/BarController.h"
#include "app/FakeViews.h"
#include "support/FakePlayerStub.h"
#include "support/FakeScreen.h"
#include "support/FakeTickClock.h"
#include "support/TempDir.h"

namespace quorvane::test {

class FakeBarParts {
 public:
  FakeBarParts(int32_t width, int32_t height) : screen(width, height), clock(1000) {
    WriteAll(dir / "HeadFile.hdf", stub);
  }

  BarController::Parts Parts() {
    BarController::Parts parts;
    parts.screen = &screen;
    parts.clock = &clock;
    parts.hotKeys = &hotKeys;
    parts.executablePath = dir / "quorvane";
    parts.optionsPath = dir / "quorvane.ini";
    parts.stubPath = dir / "HeadFile.hdf";
    parts.now = [this] { return now; };
    parts.clicksUnseen = clicksUnseen;
    parts.areaChooser = withChooser ? &chooser : nullptr;
    parts.listMonitors = [this] { return monitors; };
    return parts;
  }

  TempDir dir;
  FakeScreen screen;
  FakeTickClock clock;
  FakeHotKeys hotKeys;
  LocalDateTime now{2024, 3, 7, 9, 5, 2, 0};
  std::string clicksUnseen;
  FakeAreaChooser chooser;
  bool withChooser = true;
  std::vector<Monitor> monitors;
  std::vector<uint8_t> stub = FakePlayerStub();
};

}  // namespace quorvane::test
