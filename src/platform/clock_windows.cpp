#include "platform/clock.h"

#include <windows.h>

namespace tally::platform {

LocalTime SystemClock::Now() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  LocalTime time;
  time.year = local.wYear;
  time.month = local.wMonth;
  time.day = local.wDay;
  time.hour = local.wHour;
  time.minute = local.wMinute;
  time.second = local.wSecond;
  return time;
}

}  // namespace tally::platform
