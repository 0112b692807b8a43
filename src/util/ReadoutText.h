#pragma once
// The texts of the recording readouts: the recorded time and the file's size.
#include <cstdint>
#include <string>

namespace quorvane {

// "hh:mm:ss", each part with at least two digits; the hours take as many digits as they need.
std::string DurationText(int32_t ms);

// "123 B", "1.00 KB", "2.50 MB", "1.00 GB": two decimals with the decimal separator of the
// current LC_NUMERIC locale.
std::string SizeText(int64_t bytes);

}  // namespace quorvane
