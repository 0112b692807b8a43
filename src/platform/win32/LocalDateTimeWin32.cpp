/*
 * Reads the system's local wall-clock time in one call, so every field down to the milliseconds
 * belongs to the same moment.
 */
#include <windows.h>

#include "util/LocalDateTime.h"

namespace quorvane {

LocalDateTime LocalDateTime::Now() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  LocalDateTime t;
  t.Year = local.wYear;
  t.Month = local.wMonth;
  t.Day = local.wDay;
  t.Hour = local.wHour;
  t.Minute = local.wMinute;
  t.Second = local.wSecond;
  t.Millisecond = local.wMilliseconds;
  return t;
}

}  // namespace quorvane
