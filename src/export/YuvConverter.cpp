/*
 * Turns RGB pictures into a full-size luma plane and two chroma planes of half the width and
 * height, in integer arithmetic. Each pixel gets its own luma, while each block of 2x2 pixels
 * shares one U and one V taken from its summed colours. Output rows are placed by their number in
 * the whole picture, so converting a band leaves the rest of the planes as it was.
 */
#include "export/YuvConverter.h"

#include <algorithm>

namespace quorvane {

namespace {

// BT.709 in 16-bit fixed point, scaled to studio range (219 steps of luma, 224 of chroma).
constexpr int32_t YR = 11966, YG = 40254, YB = 4064;
// The U weights add up to 0, as do the V weights, so every grey gives exactly 128.
constexpr int32_t UR = -6596, UG = -22189, UB = 28785;
constexpr int32_t VR = 28785, VG = -26145, VB = -2640;

inline int32_t R(uint32_t p) { return static_cast<int32_t>(p >> 16 & 0xFF); }
inline int32_t G(uint32_t p) { return static_cast<int32_t>(p >> 8 & 0xFF); }
inline int32_t B(uint32_t p) { return static_cast<int32_t>(p & 0xFF); }

// Black gives 16 and white 235.
inline uint8_t Luma(uint32_t p) {
  return static_cast<uint8_t>((YR * R(p) + YG * G(p) + YB * B(p) + (16 << 16) + 32768) >> 16);
}

}  // namespace

void YuvConverter::Convert(const uint32_t* xrgb, int32_t pitch, int32_t width, int32_t height, int32_t top,
                           int32_t bottom, const Planes& out) {
  // Rows 5 to 7 become 4 to 8, so that both rows behind a chroma row are read.
  top = std::max(0, top & ~1);
  bottom = std::min(height, (bottom + 1) & ~1);
  for (int32_t row = top; row < bottom; row += 2) {
    const uint32_t* a = xrgb + static_cast<size_t>(row) * pitch;
    const uint32_t* b = a + pitch;
    uint8_t* ya = out.y + static_cast<size_t>(row) * out.yPitch;
    uint8_t* yb = ya + out.yPitch;
    uint8_t* u = out.u + static_cast<size_t>(row / 2) * out.uPitch;
    uint8_t* v = out.v + static_cast<size_t>(row / 2) * out.vPitch;
    for (int32_t x = 0; x < width; ++x) {
      ya[x] = Luma(a[x]);
      yb[x] = Luma(b[x]);
    }
    for (int32_t x = 0; x < width / 2; ++x) {
      const uint32_t p0 = a[2 * x], p1 = a[2 * x + 1], p2 = b[2 * x], p3 = b[2 * x + 1];
      const int32_t r = R(p0) + R(p1) + R(p2) + R(p3);
      const int32_t g = G(p0) + G(p1) + G(p2) + G(p3);
      const int32_t bl = B(p0) + B(p1) + B(p2) + B(p3);
      // Sums of four pixels: two more bits to take off, with rounding.
      u[x] = static_cast<uint8_t>((UR * r + UG * g + UB * bl + (128 << 18) + (1 << 17)) >> 18);
      v[x] = static_cast<uint8_t>((VR * r + VG * g + VB * bl + (128 << 18) + (1 << 17)) >> 18);
    }
  }
}

}  // namespace quorvane
