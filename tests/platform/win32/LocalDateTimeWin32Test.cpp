/*
 * Takes LocalDateTime::Now between two readings of time() and accepts it if its fields equal the
 * local time of some second in that span, so a tick between the calls does no harm.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "util/LocalDateTime.h"

namespace quorvane {
namespace {

TEST(LocalDateTimeWin32Test, NowIsTheLocalClockOfTheCRuntime) {
  const std::time_t before = std::time(nullptr);
  const LocalDateTime now = LocalDateTime::Now();
  const std::time_t after = std::time(nullptr);
  std::tm local{};
  bool matched = false;
  for (std::time_t t = before; t <= after && !matched; ++t) {
    localtime_s(&local, &t);
    // tm counts years from 1900 and months from 0.
    matched = now.Year == local.tm_year + 1900 && now.Month == local.tm_mon + 1 && now.Day == local.tm_mday &&
              now.Hour == local.tm_hour && now.Minute == local.tm_min && now.Second == local.tm_sec;
  }
  EXPECT_TRUE(matched) << now.Format_yymmdd_hhmmss();
  EXPECT_GE(now.Millisecond, 0);
  EXPECT_LT(now.Millisecond, 1000);
}

}  // namespace
}  // namespace quorvane
