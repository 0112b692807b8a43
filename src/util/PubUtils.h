#pragma once
// Small helpers shared by the recorder and the shells: the byte length of a bitmap row and the
// two readout texts of the bar.
#include <cstdint>
#include <string>

namespace quorvane {

// Bytes of a bitmap row of `bits` bits, padded to a 32-bit boundary: ((bits + 31) div 32) * 4.
// The argument is a pixel count already multiplied by the bits per pixel.
int32_t DibStride(int32_t bits);

// "hh:mm:ss", each part with at least two digits; the hours take as many digits as they need.
std::string TimeText(int32_t ms);

// "123 B", "1.00 KB", "2.50 MB", "1.00 GB": two decimals with the decimal separator of the
// current LC_NUMERIC locale.
std::string SizeText(int64_t bytes);

}  // namespace quorvane
