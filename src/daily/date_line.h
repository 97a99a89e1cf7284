#pragma once
// Today's date in words, as the bulletin shows it under the title: "Sunday, May 1st, 1994".

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace tally {

std::string BuildDateLine(const platform::LocalTime& today);

// The same without its weekday, as the reports' headings name a day: "December 22nd, 2026".
std::string DateInWords(const platform::LocalTime& date);

// The weekday's name, 0 = Sunday to 6 = Saturday as Weekday numbers them: "Sunday".
std::string_view WeekdayName(int weekday);

}  // namespace tally
