#include "common/calendar.h"

#include <cstdio>

namespace tally {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int Digits(std::string_view text) {
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

// The civil-from-days arithmetic counts years from March, so that the leap day ends a year.
int DayNumber(const platform::LocalTime& date) {
  const int year = date.year - (date.month <= 2 ? 1 : 0);
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yearOfEra = year - era * 400;
  const int dayOfYear = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

platform::LocalTime DateOfDay(int dayNumber) {
  const int days = dayNumber + 719468;
  const int era = (days >= 0 ? days : days - 146096) / 146097;
  const int dayOfEra = days - era * 146097;
  const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int monthFromMarch = (5 * dayOfYear + 2) / 153;
  platform::LocalTime date;
  date.day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  date.month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  date.year = yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
  return date;
}

platform::LocalTime DayBefore(const platform::LocalTime& date) {
  return DateOfDay(DayNumber(date) - 1);
}

int Weekday(const platform::LocalTime& date) {
  // Day 0, 1 January 1970, was a Thursday.
  const int weekday = (DayNumber(date) + 4) % 7;
  return weekday < 0 ? weekday + 7 : weekday;
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<platform::LocalTime> ParseDatabaseDate(std::string_view text) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return std::nullopt;
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (!IsDigit(text[i])) return std::nullopt;
  }
  platform::LocalTime date;
  date.month = Digits(text.substr(0, 2));
  date.day = Digits(text.substr(3, 2));
  date.year = Digits(text.substr(6, 4));
  if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > DaysInMonth(date.year, date.month)) {
    return std::nullopt;
  }
  return date;
}

std::optional<platform::LocalTime> ParseReportDate(std::string_view text) {
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    const std::string asDatabase = std::string(text.substr(5, 2)) + "-" +
                                   std::string(text.substr(8, 2)) + "-" +
                                   std::string(text.substr(0, 4));
    return ParseDatabaseDate(asDatabase);
  }
  return ParseDatabaseDate(text);
}

std::string IsoDate(const platform::LocalTime& date) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

}  // namespace tally
