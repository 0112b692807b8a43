/*
 * Takes the wall clock once and splits it into local calendar fields, so the milliseconds belong
 * to the same instant as the seconds.
 */
#include <sys/time.h>

#include <ctime>

#include "util/LocalDateTime.h"

namespace quorvane {

LocalDateTime LocalDateTime::Now() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  const time_t seconds = tv.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);
  LocalDateTime t;
  // tm counts years from 1900 and months from 0.
  t.Year = local.tm_year + 1900;
  t.Month = local.tm_mon + 1;
  t.Day = local.tm_mday;
  t.Hour = local.tm_hour;
  t.Minute = local.tm_min;
  t.Second = local.tm_sec;
  t.Millisecond = static_cast<int>(tv.tv_usec / 1000);
  return t;
}

}  // namespace quorvane
