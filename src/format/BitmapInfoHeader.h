#pragma once
#include <array>
#include <cstdint>

#include "format/RecordField.h"

namespace quorvane {

// The 40-byte bitmap header that opens the DibHeader; at 4 and 8 bits the colour table follows
// it. The field names are those of the bytes as other programs read them.
struct BitmapInfoHeader {
  static constexpr int Size = 40;
  uint32_t biSize = Size;
  int32_t biWidth = 0;
  int32_t biHeight = 0;  // minus the screen's height: rows run top down
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 0;     // 4, 8, 16 or 32
  uint32_t biCompression = 0;  // BI_RGB
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;

  // The layout, the one place its offsets are written; Encode and Decode walk it.
  static const std::array<RecordField<BitmapInfoHeader>, 11> Fields;

  void Encode(uint8_t* out) const;  // 40 bytes
  static BitmapInfoHeader Decode(const uint8_t* in);
};

inline constexpr std::array<RecordField<BitmapInfoHeader>, 11> BitmapInfoHeader::Fields{{
    {0, 4, "biSize", &BitmapInfoHeader::biSize},
    {4, 4, "biWidth", &BitmapInfoHeader::biWidth},
    {8, 4, "biHeight", &BitmapInfoHeader::biHeight},
    {12, 2, "biPlanes", &BitmapInfoHeader::biPlanes},
    {14, 2, "biBitCount", &BitmapInfoHeader::biBitCount},
    {16, 4, "biCompression", &BitmapInfoHeader::biCompression},
    {20, 4, "biSizeImage", &BitmapInfoHeader::biSizeImage},
    {24, 4, "biXPelsPerMeter", &BitmapInfoHeader::biXPelsPerMeter},
    {28, 4, "biYPelsPerMeter", &BitmapInfoHeader::biYPelsPerMeter},
    {32, 4, "biClrUsed", &BitmapInfoHeader::biClrUsed},
    {36, 4, "biClrImportant", &BitmapInfoHeader::biClrImportant},
}};
static_assert(FieldsArePacked(BitmapInfoHeader::Fields, BitmapInfoHeader::Size));

}  // namespace quorvane
