#pragma once
// The days a report of a period covers: the last D days of the calendar, today included, but none
// before the first day the board's files hold. A history begun two days ago covers two days, and
// a report says so rather than claim the days before it; a day within the covered days that no
// file holds is a day nobody called.

#include <optional>
#include <string>

#include "platform/clock.h"

namespace tally {

struct Period {
  int first = 0;  // DayNumber of the first covered day
  int last = 0;   // of the last: today

  int days() const { return last - first + 1; }
  bool operator==(const Period&) const = default;
};

// The last `days` days up to `today`, from `firstHeld` on when that is later: the first day the
// board's files hold, none when they hold no day (the whole period is then claimed, and is empty).
// A first held day after today (a clock set back) leaves today alone.
Period CoveredPeriod(int days, int today, std::optional<int> firstHeld);

// The period as the reports' headings name it: "of December 22nd, 2026" for one day, else
// "from November 23rd, 2026 to December 22nd, 2026".
std::string PeriodInWords(const Period& period);

// A day as a report's row names it: "Tue 12-22-2026", 14 characters.
std::string DayLabel(const platform::LocalTime& date);

}  // namespace tally
