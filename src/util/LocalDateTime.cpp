/*
 * Turns the calendar fields into an OLE day number or a name text, taking them as they are,
 * without range checks.
 */
#include "util/LocalDateTime.h"

#include <cstdio>

namespace quorvane {

namespace {
// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years count from March, so that a leap day falls at the end of its year.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March: 31 December gives (153 * 9 + 2) / 5 + 30 = 305.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
}  // namespace

double LocalDateTime::ToOleDate() const {
  const int64_t days =
      DaysFromCivil(Year, static_cast<unsigned>(Month), static_cast<unsigned>(Day)) - DaysFromCivil(1899, 12, 30);
  const double fraction = (Hour * 3600000.0 + Minute * 60000.0 + Second * 1000.0 + Millisecond) / 86400000.0;
  return static_cast<double>(days) + fraction;
}

std::string LocalDateTime::Format_yymmdd_hhmmss() const {
  char text[32];
  std::snprintf(text, sizeof text, "%02d%02d%02d_%02d%02d%02d", Year % 100, Month, Day, Hour, Minute, Second);
  return text;
}

}  // namespace quorvane
