#include "report/period.h"

#include <algorithm>

#include "common/calendar.h"
#include "daily/date_line.h"

namespace tally {

Period CoveredPeriod(int days, int today, std::optional<int> firstHeld) {
  int first = today - (days - 1);
  if (firstHeld) first = std::clamp(*firstHeld, first, today);
  return {first, today};
}

std::string PeriodInWords(const Period& period) {
  if (period.first == period.last) return "of " + DateInWords(DateOfDay(period.last));
  return "from " + DateInWords(DateOfDay(period.first)) + " to " +
         DateInWords(DateOfDay(period.last));
}

std::string DayLabel(const platform::LocalTime& date) {
  return std::string(WeekdayName(Weekday(date)).substr(0, 3)) + " " + platform::FormatDate(date);
}

}  // namespace tally
