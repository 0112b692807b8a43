#pragma once
// The player's window on a real X server, as the tests look at it: found with xdotool, its
// pixels taken with the server's own screenshot.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "player/PlayerProcess.h"
#include "player/PointerShape.h"
#include "player/XwdScreenshot.h"

namespace quorvane::testing {

using namespace std::chrono_literals;

struct Geometry {
  std::string id;
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// Waits for the player's window to be mapped and returns where it lies.
inline Geometry FindWindow(BackgroundProcess& player) {
  Geometry g;
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < end) {
    if (!player.Running()) {
      ADD_FAILURE() << "the player ended before its window appeared";
      return g;
    }
    const auto search = RunCommand("xdotool search --onlyvisible --name '^Quorvane'");
    std::istringstream ids(search.output);
    if (search.status == 0 && ids >> g.id) {
      const auto geo = RunCommand("xdotool getwindowgeometry --shell " + g.id);
      std::istringstream lines(geo.output);
      std::string line;
      while (std::getline(lines, line)) {
        if (line.rfind("X=", 0) == 0) g.x = std::stoi(line.substr(2));
        if (line.rfind("Y=", 0) == 0) g.y = std::stoi(line.substr(2));
        if (line.rfind("WIDTH=", 0) == 0) g.width = std::stoi(line.substr(6));
        if (line.rfind("HEIGHT=", 0) == 0) g.height = std::stoi(line.substr(7));
      }
      if (g.width > 0) return g;
    }
    std::this_thread::sleep_for(100ms);
  }
  ADD_FAILURE() << "the player's window did not appear";
  return g;
}

// Draws a shape's opaque pixels into an image with its hot spot at (x, y).
inline void Overlay(std::vector<uint32_t>& image, int32_t w, int32_t h, const PointerShape& s, int32_t x, int32_t y) {
  for (int32_t sy = 0; sy < s.Height; ++sy)
    for (int32_t sx = 0; sx < s.Width; ++sx) {
      const int32_t px = x - s.HotX + sx, py = y - s.HotY + sy;
      if (px >= 0 && py >= 0 && px < w && py < h && s.At(sx, sy) >> 24)
        image[static_cast<size_t>(py) * w + px] = s.At(sx, sy) & 0xFFFFFF;
    }
}

// Polls the screen until the window shows `expected` at 1:1, for up to a minute; returns the
// number of differing pixels of the last look.
inline size_t WaitForPicture(const Geometry& g, const std::vector<uint32_t>& expected, int32_t w, int32_t h) {
  size_t differ = expected.size();
  std::string last;
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < end) {
    Screenshot shot;
    std::string why;
    if (!TakeScreenshot(shot, why)) {
      ADD_FAILURE() << why;
      return differ;
    }
    differ = 0;
    std::string first;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const int32_t sx = g.x + x, sy = g.y + y;
        const bool inside = sx >= 0 && sy >= 0 && sx < shot.Width && sy < shot.Height;
        if (!inside || shot.At(sx, sy) != expected[static_cast<size_t>(y) * w + x]) {
          if (differ++ == 0 && inside) {
            std::ostringstream m;
            m << "first difference at (" << x << ", " << y << ") of the window at (" << g.x << ", " << g.y
              << "): screen " << std::hex << shot.At(sx, sy) << ", expected "
              << expected[static_cast<size_t>(y) * w + x];
            first = m.str();
          }
        }
      }
    if (differ == 0) return 0;
    last = first;
    std::this_thread::sleep_for(200ms);
  }
  ADD_FAILURE() << last;
  return differ;
}

}  // namespace quorvane::testing
