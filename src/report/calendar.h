#pragma once
// Whole days for the reports: a date as a number of days and back, a day's date in the forms a
// sysop types and a web page reads, and in words for a bulletin.

#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace tally {

// Days since 1 January 1970 in the Gregorian calendar (negative before it); the time is ignored.
int DayNumber(const platform::LocalTime& date);
// The date of a day number, at midnight.
platform::LocalTime DateOfDay(int dayNumber);

// "YYYY-MM-DD" or "mm-dd-yyyy", when it is a date of the calendar.
std::optional<platform::LocalTime> ParseReportDate(std::string_view text);

// "2026-12-22".
std::string IsoDate(const platform::LocalTime& date);

// The bulletin's date line without its weekday: "December 22nd, 2026".
std::string DateInWords(const platform::LocalTime& date);

}  // namespace tally
