// The calendar and the date line on any day of the years 1 to 9999, and the dates of the files
// and of the report's command line from any text. Checked against the calendar's own rules,
// written here the slow way: a day number counts the days one by one from 1 January 1970, the
// weekday steps along with it (that day was a Thursday), the date line is the weekday's and the
// month's names, the day with its ending (11th, 12th and 13th as English writes them) and the
// year. A date text is read only when it is a day of the calendar, and then reads back the same.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/calendar.h"
#include "daily/date_line.h"
#include "fuzz_support.h"
#include "platform/clock.h"

namespace {

using tally::platform::LocalTime;

bool Leap(int year) {
  if (year % 400 == 0) return true;
  if (year % 100 == 0) return false;
  return year % 4 == 0;
}

int MonthLength(int year, int month) {
  if (month == 2) return Leap(year) ? 29 : 28;
  return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

bool SameDay(const LocalTime& a, const LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

// The day number of `date`: whole years, then whole months, then days, from 1 January 1970.
int SlowDayNumber(const LocalTime& date) {
  int days = 0;
  for (int year = 1970; year < date.year; ++year) days += Leap(year) ? 366 : 365;
  for (int year = date.year; year < 1970; ++year) days -= Leap(year) ? 366 : 365;
  for (int month = 1; month < date.month; ++month) days += MonthLength(date.year, month);
  return days + date.day - 1;
}

std::string Ending(int day) {
  if (day >= 11 && day <= 13) return "th, ";
  if (day % 10 == 1) return "st, ";
  if (day % 10 == 2) return "nd, ";
  if (day % 10 == 3) return "rd, ";
  return "th, ";
}

void CheckDay(const LocalTime& date) {
  static const char* const kWeekdays[] = {"Thursday", "Friday",  "Saturday", "Sunday",
                                          "Monday",   "Tuesday", "Wednesday"};  // from 1 Jan 1970
  static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
  const int number = SlowDayNumber(date);
  FUZZ_CHECK(tally::DayNumber(date) == number);
  FUZZ_CHECK(SameDay(tally::DateOfDay(number), date));
  FUZZ_CHECK(tally::DaysInMonth(date.year, date.month) == MonthLength(date.year, date.month));
  FUZZ_CHECK(tally::IsLeapYear(date.year) == Leap(date.year));
  const LocalTime before = tally::DayBefore(date);
  FUZZ_CHECK(SlowDayNumber(before) == number - 1 && before.day >= 1 &&
             before.day <= MonthLength(before.year, before.month));
  const int weekday = ((number % 7) + 7) % 7;
  FUZZ_CHECK((tally::Weekday(date) + 3) % 7 == weekday);  // Weekday counts from Sunday
  const std::string words = std::string(kMonths[date.month - 1]) + " " + std::to_string(date.day) +
                            Ending(date.day) + std::to_string(date.year);
  FUZZ_CHECK(tally::DateInWords(date) == words);
  const std::string line = std::string(kWeekdays[weekday]) + ", " + words;
  FUZZ_CHECK(tally::BuildDateLine(date) == line);
  if (date.year >= 1000) FUZZ_CHECK(line.size() <= 31);

  // The texts of the day read back as the day.
  const std::optional<LocalTime> stored =
      tally::ParseDatabaseDate(tally::platform::FormatDate(date));
  FUZZ_CHECK(stored && SameDay(*stored, date));
  const std::optional<LocalTime> typed = tally::ParseReportDate(tally::IsoDate(date));
  FUZZ_CHECK(typed && SameDay(*typed, date));
}

bool IsDayOfTheCalendar(const LocalTime& date) {
  return date.year >= 1 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
         date.day <= MonthLength(date.year, date.month);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string text = input.ConsumeRandomLengthString(12);
  LocalTime date;
  date.year = input.ConsumeIntegralInRange(1, 9999);
  date.month = input.ConsumeIntegralInRange(1, 12);
  date.day = input.ConsumeIntegralInRange(1, MonthLength(date.year, date.month));
  CheckDay(date);

  // A date text of the file or of the command line is a day of the calendar, written as given.
  if (const std::optional<LocalTime> stored = tally::ParseDatabaseDate(text)) {
    FUZZ_CHECK(IsDayOfTheCalendar(*stored));
    FUZZ_CHECK(tally::platform::FormatDate(*stored) == text);
  }
  if (const std::optional<LocalTime> typed = tally::ParseReportDate(text)) {
    FUZZ_CHECK(IsDayOfTheCalendar(*typed));
    FUZZ_CHECK(tally::platform::FormatDate(*typed) == text || tally::IsoDate(*typed) == text);
  }
  return 0;
}
