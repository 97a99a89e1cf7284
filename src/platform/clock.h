#pragma once
// Local date and time. A run reads the clock through this seam so that tests can fix the day.

#include <string>

namespace tally::platform {

struct LocalTime {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  int hour = 0;   // 0 to 23
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
};

// The system's local time.
class SystemClock final : public Clock {
 public:
  LocalTime Now() override;
};

// "mm-dd-yyyy" and "hh:mm:ss", as the board's own logs and ERROR.LOG write them.
std::string FormatDate(const LocalTime& time);
std::string FormatTime(const LocalTime& time);

}  // namespace tally::platform
