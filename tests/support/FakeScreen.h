#pragma once
// A scriptable screen for tests: an image of 0x00RRGGBB pixels that a test paints, converted on
// every grab to the recording's row format. At 4 and 8 bits a pixel's index is a fixed function
// of its colour (the sum of its channels modulo the table size), which is all the recorder needs:
// the same content always gives the same bytes. The image is the whole desktop, its origin at 0,0;
// pixels off it are black. Monitors and windows are what the test says they are.
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#include "capture/ScreenSource.h"
#include "util/RowStride.h"

namespace quorvane::test {

class FakeScreen : public ScreenSource {
 public:
  FakeScreen(int32_t width, int32_t height) : width_(width), height_(height), pixels_(size_t(width) * height, 0) {}

  void Fill(uint32_t rgb) { std::fill(pixels_.begin(), pixels_.end(), rgb); }
  void Set(int32_t x, int32_t y, uint32_t rgb) { pixels_.at(size_t(y) * width_ + x) = rgb; }
  uint32_t Get(int32_t x, int32_t y) const { return pixels_.at(size_t(y) * width_ + x); }
  void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) {
    for (int32_t r = y; r < y + h; ++r)
      for (int32_t c = x; c < x + w; ++c) Set(c, r, rgb);
  }
  void SetCursor(int32_t x, int32_t y) { cursor_ = Point{x, y}; }
  void FailGrabs(bool fail) { failGrabs_ = fail; }

  // The whole screen in the row format of `bits`, as a full-screen grab gives it.
  std::vector<uint8_t> Image(int32_t bits) {
    std::vector<uint8_t> out(size_t(RowStride(width_ * bits)) * height_);
    GrabRect(Rect{0, 0, width_, height_}, bits, out.data(), false);
    return out;
  }

  static uint8_t IndexOf(uint32_t rgb, int32_t bits) {
    const uint32_t sum = (rgb & 0xFF) + ((rgb >> 8) & 0xFF) + ((rgb >> 16) & 0xFF);
    return static_cast<uint8_t>(sum % (1u << bits));
  }

  // ScreenSource
  Rect Open() override {
    ++opens;
    return Rect{0, 0, width_, height_};
  }
  void QueryPalette(int32_t bits, uint8_t* table) override {
    const int n = 1 << bits;
    for (int i = 0; i < n; ++i) {
      const uint8_t grey = static_cast<uint8_t>(i * 255 / (n - 1));
      table[4 * i + 0] = table[4 * i + 1] = table[4 * i + 2] = grey;
      table[4 * i + 3] = 0;
    }
    ++paletteQueries;
  }
  void GrabRect(const Rect& area, int32_t bits, uint8_t* out, bool layered) override {
    if (failGrabs_) throw std::runtime_error("the display went away");
    ++grabs;
    lastLayered = layered;
    const size_t stride = size_t(RowStride(area.Width * bits));
    for (int32_t r = 0; r < area.Height; ++r) {
      uint8_t* row = out + r * stride;
      std::memset(row, 0, stride);
      for (int32_t c = 0; c < area.Width; ++c) {
        const uint32_t rgb = PixelOrBlack(area.Left + c, area.Top + r);
        switch (bits) {
          case 32:
            row[4 * c + 0] = rgb & 0xFF;
            row[4 * c + 1] = (rgb >> 8) & 0xFF;
            row[4 * c + 2] = (rgb >> 16) & 0xFF;
            break;
          case 16: {
            const uint16_t v =
                static_cast<uint16_t>((((rgb >> 19) & 0x1F) << 10) | (((rgb >> 11) & 0x1F) << 5) | ((rgb >> 3) & 0x1F));
            row[2 * c] = v & 0xFF;
            row[2 * c + 1] = v >> 8;
            break;
          }
          case 8: row[c] = IndexOf(rgb, 8); break;
          case 4: row[c / 2] |= (c % 2 == 0) ? IndexOf(rgb, 4) << 4 : IndexOf(rgb, 4); break;
        }
      }
    }
  }
  Point PointerPosition() override { return cursor_; }
  std::vector<Monitor> Monitors() override { return monitors; }
  std::optional<Rect> WindowFrame(uint64_t window) override {
    const auto it = windows.find(window);
    if (it == windows.end()) return std::nullopt;
    return it->second;
  }
  void SetRecordedArea(const Rect& area) override { recordedAreas.push_back(area); }
  void BeginScan() override { ++scans; }
  int64_t FailedGrabs() const override { return refusedGrabs; }

  std::vector<Monitor> monitors;
  std::map<uint64_t, Rect> windows;  // a window's frame; closing it is erasing it
  std::vector<Rect> recordedAreas;   // every SetRecordedArea, in order
  int64_t refusedGrabs = 0;          // what FailedGrabs says; Open does not reset it here

  int opens = 0;
  int grabs = 0;
  int scans = 0;
  int paletteQueries = 0;
  bool lastLayered = false;

 private:
  uint32_t PixelOrBlack(int32_t x, int32_t y) const {
    return x < 0 || y < 0 || x >= width_ || y >= height_ ? 0 : pixels_[size_t(y) * width_ + x];
  }

  int32_t width_, height_;
  std::vector<uint32_t> pixels_;
  Point cursor_;
  bool failGrabs_ = false;
};

}  // namespace quorvane::test
