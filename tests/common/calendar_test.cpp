/*
 * Pins the calendar arithmetic to fixed tables: dates to day numbers and back, the forms in which
 * a typed date is read, weekdays, the day before and leap years. Each test puts its row in the
 * trace, so a failure names the case. Calculated dates are compared as the text that IsoDate makes
 * of them.
 */
#include "common/calendar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace tally {
namespace {

// The row for 2000-03-01 counts the leap day: 2000-01-01 is day 10957, and 31 + 29 more days make
// 11017.
TEST(CalendarTest, DaysCountFromTheFirstOfJanuary1970BothWays) {
  const struct {
    platform::LocalTime date;
    int day;
  } rows[] = {
      {{1970, 1, 1}, 0},       {{1969, 12, 31}, -1},     {{2000, 3, 1}, 11017},
      {{2026, 12, 22}, 20809}, {{1600, 2, 29}, -135081}, {{2400, 12, 31}, 157419},
      {{0, 1, 1}, -719528},  // before the March of year 0, where the eras count below zero
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(IsoDate(row.date));
    EXPECT_EQ(DayNumber(row.date), row.day);
    EXPECT_EQ(IsoDate(DateOfDay(row.day)), IsoDate(row.date));
  }
  // Every day of four centuries (a leap century among them) follows the one before.
  for (int day = DayNumber({1899, 12, 31}); day < DayNumber({2301, 1, 1}); ++day) {
    const platform::LocalTime date = DateOfDay(day);
    // An assertion, not an expectation: the first day that fails to map back ends the loop instead
    // of filling the log.
    ASSERT_EQ(DayNumber(date), day);
    char text[48];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month, date.day, date.year);
    ASSERT_TRUE(ParseDatabaseDate(text)) << text;
  }
}

TEST(CalendarTest, ADateIsTypedAsYearMonthDayOrAsTheDatabaseWritesIt) {
  const struct {
    const char* text;
    // Empty where the text must be refused, as for a day that does not exist, a month of one
    // digit, or a trailing blank.
    std::optional<std::string> date;
  } rows[] = {
      {"2026-12-22", "2026-12-22"}, {"12-22-2026", "2026-12-22"}, {"2024-02-29", "2024-02-29"},
      {"2025-02-29", std::nullopt}, {"2026-13-01", std::nullopt}, {"2026-12-32", std::nullopt},
      {"2026-1-22", std::nullopt},  {"12/22/2026", std::nullopt}, {"2026-12-22 ", std::nullopt},
      {"", std::nullopt},           {"yesterday", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const auto date = ParseReportDate(row.text);
    EXPECT_EQ(date ? std::optional<std::string>(IsoDate(*date)) : std::nullopt, row.date);
  }
}

// Day 0 is a Thursday, so the weekday is (day number + 4) modulo 7, brought into 0 to 6 for
// earlier dates: 1900-03-01 is day -25508, -25504 leaves -3, and 7 - 3 gives 4.
TEST(CalendarTest, WeekdayAndTheDayBeforeFollowTheDayNumber) {
  const struct {
    platform::LocalTime date;
    int weekday;  // 0 = Sunday
    platform::LocalTime before;
  } rows[] = {
      {{1970, 1, 1}, 4, {1969, 12, 31}},   {{1994, 5, 1}, 0, {1994, 4, 30}},
      {{2000, 3, 1}, 3, {2000, 2, 29}},    {{2026, 12, 26}, 6, {2026, 12, 25}},
      {{2027, 1, 1}, 5, {2026, 12, 31}},   {{1900, 3, 1}, 4, {1900, 2, 28}},
      {{1969, 12, 28}, 0, {1969, 12, 27}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(IsoDate(row.date));
    EXPECT_EQ(Weekday(row.date), row.weekday);
    EXPECT_EQ(IsoDate(DayBefore(row.date)), IsoDate(row.before));
  }
}

// A year that ends a century is a leap year only when it also ends four.
TEST(CalendarTest, CenturiesAreLeapYearsOnlyEveryFourHundredYears) {
  const struct {
    int year;
    bool leap;
  } rows[] = {{1600, true}, {1700, false}, {1900, false}, {2000, true},
              {2024, true}, {2026, false}, {2100, false}, {2400, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.year);
    EXPECT_EQ(IsLeapYear(row.year), row.leap);
    EXPECT_EQ(DaysInMonth(row.year, 2), row.leap ? 29 : 28);
    char text[16];
    std::snprintf(text, sizeof text, "02-29-%04d", row.year);
    // February 29 exists only in a leap year, so the parser must agree with IsLeapYear.
    EXPECT_EQ(ParseDatabaseDate(text).has_value(), row.leap);
  }
}

}  // namespace
}  // namespace tally
