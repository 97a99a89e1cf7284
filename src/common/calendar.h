#pragma once
// The Gregorian calendar, once for the whole program: days as numbers and back, the weekday, the
// dates TALLYDAY.DAT and TALLYDAY.HST write ("mm-dd-yyyy") and those a sysop types.

#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace tally {

// Days since 1 January 1970 (negative before it); the time of day is ignored.
int DayNumber(const platform::LocalTime& date);
// The date of a day number, at midnight.
platform::LocalTime DateOfDay(int dayNumber);
// The calendar day before `date`, at midnight.
platform::LocalTime DayBefore(const platform::LocalTime& date);

// 0 = Sunday to 6 = Saturday.
int Weekday(const platform::LocalTime& date);

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// The day of a date written as TALLYDAY.DAT writes it (mm-dd-yyyy), when it is one of the
// calendar; the time of day is 0.
std::optional<platform::LocalTime> ParseDatabaseDate(std::string_view text);
// "YYYY-MM-DD" or "mm-dd-yyyy", when it is a date of the calendar.
std::optional<platform::LocalTime> ParseReportDate(std::string_view text);

// "2026-12-22".
std::string IsoDate(const platform::LocalTime& date);

}  // namespace tally
