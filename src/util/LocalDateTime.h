#pragma once
#include <cstdint>
#include <string>

namespace quorvane {

// A local calendar date and time of day, as the user's clock shows it.
struct LocalDateTime {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;

  static LocalDateTime Now();  // platform file

  // Days since 30 December 1899 00:00, the fraction being the time of day (OLE Automation date).
  double ToOleDate() const;

  // "yymmdd_hhmmss", used for default recording names.
  std::string Format_yymmdd_hhmmss() const;
};

}  // namespace quorvane
