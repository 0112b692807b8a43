/*
 * Checks how numbers turn into row sizes, readable texts, day counts and names, mostly with values
 * on both sides of a point where the result changes.
 */
#include "util/ReadoutText.h"
#include "util/RowStride.h"

#include <gtest/gtest.h>

#include "util/LocalDateTime.h"

namespace quorvane {
namespace {

// A started 32-bit word counts whole: 1366 * 4 = 5464 bits fill 170.75 words, so 171 words, 684
// bytes.
TEST(RowStride, PadsBitsToWholeWords) {
  const struct {
    int32_t bits, bytes;
  } cases[] = {
      {0, 0},          {4, 4},           {32, 4},           {36, 8},
      {1366 * 4, 684}, {1366 * 8, 1368}, {1366 * 16, 2732}, {1366 * 32, 5464},
      {1024 * 4, 512}, {1024 * 8, 1024}, {1024 * 16, 2048}, {1024 * 32, 4096},
  };
  for (const auto& c : cases) EXPECT_EQ(RowStride(c.bits), c.bytes) << c.bits << " bits";
}

// Milliseconds are cut, not rounded, and hours run past 24 without turning into days.
TEST(DurationText, DropsMillisecondsAndWidensHours) {
  const struct {
    int32_t ms;
    const char* text;
  } cases[] = {
      {0, "00:00:00"},
      {999, "00:00:00"},
      {1000, "00:00:01"},
      {996, "00:00:00"},
      {3599999, "00:59:59"},
      {3600000, "01:00:00"},
      {(100 * 3600 + 40 * 60 + 39) * 1000, "100:40:39"},
  };
  for (const auto& c : cases) EXPECT_EQ(DurationText(c.ms), c.text) << c.ms;
}

// The unit is chosen before rounding: 1048575 bytes are less than 1 MB, so they stay in KB and
// 1023.999 shows as 1024.00.
TEST(SizeText, PicksTheUnitAndTwoDecimals) {
  const struct {
    int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.00 KB"},
      {1536, "1.50 KB"},
      {1048575, "1024.00 KB"},
      {1048576, "1.00 MB"},
      {1073741823, "1024.00 MB"},
      {1073741824, "1.00 GB"},
      {5LL * 1073741824 + 536870912, "5.50 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
}

// The time of day is the fraction of a day, so 6:00 adds 0.25.
TEST(LocalDateTime, CountsOleDaysFromTheEndOf1899) {
  const struct {
    LocalDateTime t;
    double ole;
  } cases[] = {
      {{1899, 12, 30, 0, 0, 0, 0}, 0.0},
      {{1900, 1, 1, 0, 0, 0, 0}, 2.0},
      {{2000, 1, 1, 12, 0, 0, 0}, 36526.5},
      {{2024, 3, 7, 6, 0, 0, 0}, 45358.25},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.t.ToOleDate(), c.ole);
}

TEST(LocalDateTime, FormatsDefaultRecordingNames) {
  // One-digit fields show that each is padded to two digits.
  const LocalDateTime t{2024, 3, 7, 9, 5, 2, 0};
  EXPECT_EQ(t.Format_yymmdd_hhmmss(), "240307_090502");
}

}  // namespace
}  // namespace quorvane
